#pragma once

#include "host/math/vector3.h"
#include "host/render/render_components.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

class GameManager;

/// The attack targeting controller's state: the armed attack flags, the templates that launches copy and
/// the objects they show. Projectile and launcher templates are references to a component of any class;
/// the scene data names the class ({"template": NAME, "component": TYPE}).
class MousePosition : public host::Component {
  public:
    host::Ref<::GameManager> GameManager;
    host::Ref<host::Camera> mainCam;
    host::Ref<host::Component> _bulletAttack1;
    host::Ref<host::Component> _bulletAttack6;
    host::Ref<host::Component> _bulletAttack7;
    host::Ref<host::Component> _bulletAttack8;
    host::Ref<host::Component> _bulletAttack9;
    host::Ref<host::Component> _bulletFireworkAttack4;
    host::Ref<host::Component> _planeAttack6;
    host::Ref<host::SceneObject> _planeAttack7;
    host::Ref<host::SceneObject> planeDetector;
    host::Ref<host::SceneObject> ufoAttack8;
    host::Ref<host::SceneObject> notification;
    host::Ref<host::SceneObject> dragHandle;
    host::Ref<host::Component> _bulletAttack12;
    host::Ref<host::SceneObject> barAttack2;
    host::Ref<host::SceneObject> barAttack8;
    host::Ref<host::SceneObject> barAttack11;
    host::Ref<host::SceneObject> barAttack12;
    host::Ref<host::SceneObject> barAttack13;
    host::Ref<host::SceneObject> barAttack15;
    host::Ref<host::SceneObject> attack7Sound;
    host::Ref<host::SceneObject> attack9Sound;
    bool bulletAttackEnabled = false;
    bool attack1Selected = false;
    bool attack2Selected = false;
    bool attack3Selected = false;
    bool attack4Selected = false;
    bool attack5Selected = false;
    bool attack6Selected = false;
    bool attack7Selected = false;
    bool attack8Selected = false;
    bool attack9Selected = false;
    bool attack11Selected = false;
    bool attack12Selected = false;
    bool attack13Selected = false;
    bool attack14Selected = false;
    bool attack15Selected = false;
    bool attack6BlankArea = false;
    host::Ref<host::SceneObject> fireworksAttack4;
    host::Ref<host::Component> bombAttack3;
    host::Ref<host::Component> bombAttack4;
    host::Ref<host::Component> bombAttack5;
    host::Ref<host::Component> bombAttack6;
    host::Ref<host::SceneObject> bombAttack2;
    host::Ref<host::SceneObject> explosionAttack1;
    host::Ref<host::SceneObject> explosionAttack1NewEffect;
    host::Ref<host::SceneObject> explosionAttackSmall;
    host::Ref<host::SceneObject> attack4FireworkPlane;
    host::Ref<host::SceneObject> bombAttack11;
    host::Ref<host::SceneObject> bombAttack13;
    host::Ref<host::SceneObject> bombAttack15;
    host::Ref<host::SceneObject> lazerAttack14;
    host::Ref<host::SceneObject> groundNuke;

    static void describe(host::ClassBuilder& c);

  private:
    host::Vector3 hitPointPos;
    host::Ref<host::SceneObject> hitPointTransform;
    bool canPlaceBomb = true;
    host::Ref<host::SceneObject> bombAttack2Temp;
};
