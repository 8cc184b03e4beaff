/*
 * Filters contacts by tag and, on the first match, notifies GameManager, spawns the effect and
 * destroys its own object.
 */
#include "reactions/on_collsion_massive_attack5.h"

#include "game_flow/game_manager.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

#include <string>

HOST_COMPONENT(OnCollsionMassiveAttack5)

namespace {
constexpr host::Vector3 kRaise{0, 1, 0};

bool setsItOff(const std::string& tag) {
    return tag == "ground" || tag == "break" || tag == "break2" || tag == "Hit";
}
} // namespace

void OnCollsionMassiveAttack5::describe(host::ClassBuilder& c) {
    using O = OnCollsionMassiveAttack5;
    c.privateField<&O::oneTimeUsage>("oneTimeUsage");
    c.field<&O::explosionFX>("explosionFX");
    c.field<&O::GameManager>("GameManager");
}

void OnCollsionMassiveAttack5::onContact(const host::Contact& other) {
    // oneTimeUsage keeps a further contact from starting a second strike should one arrive before
    // the object is gone.
    if (oneTimeUsage || !setsItOff(other.tag)) return;
    GameManager->Category1MassiveAttack5();
    const host::SceneObject& effect = *explosionFX;
    // The copy is activated explicitly, so explosionFX can be an inactive template. The raise is
    // along world y: a hit at y = 3 puts the effect at y = 4.
    world().copy(effect, transform().position() + kRaise, effect.transform().rotation()).setActive(true);
    oneTimeUsage = true;
    world().destroy(object());
}
