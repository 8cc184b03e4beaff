#include "attacks/mouse_position.h"

#include "game_flow/game_manager.h"
#include "host/meta/class_registry.h"

HOST_COMPONENT(MousePosition)

void MousePosition::describe(host::ClassBuilder& c) {
    using M = MousePosition;
    c.field<&M::GameManager>("GameManager");
    c.field<&M::mainCam>("mainCam");
    c.field<&M::_bulletAttack1>("_bulletAttack1");
    c.field<&M::_bulletAttack6>("_bulletAttack6");
    c.field<&M::_bulletAttack7>("_bulletAttack7");
    c.field<&M::_bulletAttack8>("_bulletAttack8");
    c.field<&M::_bulletAttack9>("_bulletAttack9");
    c.field<&M::_bulletFireworkAttack4>("_bulletFireworkAttack4");
    c.field<&M::_planeAttack6>("_planeAttack6");
    c.field<&M::_planeAttack7>("_planeAttack7");
    c.field<&M::planeDetector>("planeDetector");
    c.field<&M::ufoAttack8>("ufoAttack8");
    c.field<&M::notification>("notification");
    c.field<&M::dragHandle>("dragHandle");
    c.field<&M::_bulletAttack12>("_bulletAttack12");
    c.field<&M::barAttack2>("barAttack2");
    c.field<&M::barAttack8>("barAttack8");
    c.field<&M::barAttack11>("barAttack11");
    c.field<&M::barAttack12>("barAttack12");
    c.field<&M::barAttack13>("barAttack13");
    c.field<&M::barAttack15>("barAttack15");
    c.privateField<&M::hitPointPos>("hitPointPos");
    c.privateField<&M::hitPointTransform>("hitPointTransform");
    c.field<&M::attack7Sound>("attack7Sound");
    c.field<&M::attack9Sound>("attack9Sound");
    c.field<&M::bulletAttackEnabled>("bulletAttackEnabled");
    c.privateField<&M::canPlaceBomb>("canPlaceBomb");
    c.field<&M::attack1Selected>("attack1Selected");
    c.field<&M::attack2Selected>("attack2Selected");
    c.field<&M::attack3Selected>("attack3Selected");
    c.field<&M::attack4Selected>("attack4Selected");
    c.field<&M::attack5Selected>("attack5Selected");
    c.field<&M::attack6Selected>("attack6Selected");
    c.field<&M::attack7Selected>("attack7Selected");
    c.field<&M::attack8Selected>("attack8Selected");
    c.field<&M::attack9Selected>("attack9Selected");
    c.field<&M::attack11Selected>("attack11Selected");
    c.field<&M::attack12Selected>("attack12Selected");
    c.field<&M::attack13Selected>("attack13Selected");
    c.field<&M::attack14Selected>("attack14Selected");
    c.field<&M::attack15Selected>("attack15Selected");
    c.field<&M::attack6BlankArea>("attack6BlankArea");
    c.field<&M::fireworksAttack4>("fireworksAttack4");
    c.field<&M::bombAttack3>("bombAttack3");
    c.field<&M::bombAttack4>("bombAttack4");
    c.field<&M::bombAttack5>("bombAttack5");
    c.field<&M::bombAttack6>("bombAttack6");
    c.field<&M::bombAttack2>("bombAttack2");
    c.field<&M::explosionAttack1>("explosionAttack1");
    c.field<&M::explosionAttack1NewEffect>("explosionAttack1NewEffect");
    c.field<&M::explosionAttackSmall>("explosionAttackSmall");
    c.field<&M::attack4FireworkPlane>("attack4FireworkPlane");
    c.privateField<&M::bombAttack2Temp>("bombAttack2Temp");
    c.field<&M::bombAttack11>("bombAttack11");
    c.field<&M::bombAttack13>("bombAttack13");
    c.field<&M::bombAttack15>("bombAttack15");
    c.field<&M::lazerAttack14>("lazerAttack14");
    c.field<&M::groundNuke>("groundNuke");
}
