#pragma once

#include "host/loop/routine.h"
#include "host/math/vector3.h"
#include "host/render/render_components.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

class ArrowLauncher;
class GameManager;
class ObjLerp;
class SoundManager;

namespace host {
struct RaycastHit;
}

/// The attack targeting controller on the targeting object. Each frame it slides the laser toward the
/// point under the pointer and keeps the aim point of the held-fire attacks; a tap on the scene casts a
/// ray from mainCam and launches the armed attack at the hit point, by the surface tag hit. Launches copy
/// object templates (projectiles, launchers, placed objects) and hand the copies their targets.
///
/// A launch needs its template and bar object: when one is missing nothing of that launch happens and the
/// missing reference is logged.
class MousePosition : public host::Component {
  public:
    host::Ref<::GameManager> GameManager;
    host::Ref<host::Camera> mainCam;
    host::Ref<ObjLerp> _bulletAttack1;
    host::Ref<ObjLerp> _bulletAttack6;
    host::Ref<ObjLerp> _bulletAttack7;
    host::Ref<ObjLerp> _bulletAttack8;
    host::Ref<ObjLerp> _bulletAttack9;
    host::Ref<ObjLerp> _bulletFireworkAttack4;
    host::Ref<host::Component> _planeAttack6;
    host::Ref<host::SceneObject> _planeAttack7;
    host::Ref<host::SceneObject> planeDetector;
    host::Ref<host::SceneObject> ufoAttack8;
    host::Ref<host::SceneObject> notification;
    host::Ref<host::SceneObject> dragHandle;
    host::Ref<ObjLerp> _bulletAttack12;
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
    host::Ref<ArrowLauncher> bombAttack3;
    host::Ref<ArrowLauncher> bombAttack4;
    host::Ref<ArrowLauncher> bombAttack5;
    host::Ref<ArrowLauncher> bombAttack6;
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

    void onFrame() override;

    // Arming attacks (one flag at most stays set) and the disable steps of the three categories.
    void DisableCategory1Attack();
    void DisableCategory2Attack();
    void DisableCategory3Attack();
    void Attack1Selected();
    void Attack2Selected();
    void Attack3Selected();
    void Attack4Selected();
    void Attack5Selected();
    void Attack6Category1Selected();
    void Attack6Selected();
    void Attack7Selected();
    void Attack8Selected();
    void Attack9Selected();
    void Attack10Selected();
    void Attack11Selected();
    void Attack12Selected();
    void Attack13Selected();
    void Attack14Selected();
    void Attack15Selected();

    /// The fire widget was pressed: each armed held attack shows its sound object and starts its stream
    /// of shots at the aim point, attack 7 every 0.1 s and attack 9 every 0.12 s of game time.
    void PointerDownCalled();
    /// The fire widget was let go: each armed held attack hides its sound object and ends its streams; so
    /// does a stream whose attack was disarmed while the widget was held.
    void PointerUpCalled();
    /// One shot of a stream, run only by the repeating call of that name.
    void Attack7Started();
    void Attack9Started();

    /// Sets off the planted bomb: its sphere collider on, an explosion where it is, a new bomb may be
    /// planted at once, and the bomb is removed 0.3 s later. Does nothing while no bomb is planted.
    void ExplodeBombAttack2();

    static void describe(host::ClassBuilder& c);

  private:
    /// A sound cue of SoundManager; null for none.
    using Cue = void (SoundManager::*)();

    /// The ray from mainCam through the pointer; true on a hit.
    [[nodiscard]] bool castRay(host::RaycastHit& hit) const;
    void followLaser();
    void aim();
    void tap();
    void launchOnOpenSurface(const host::RaycastHit& hit);
    void launchOnStructure(const host::RaycastHit& hit);

    void launchGuidedShot(const host::RaycastHit& hit, bool withImpactEffect);
    void launchShot(const host::Ref<ObjLerp>& shotTemplate, Cue cue, const host::RaycastHit& hit);
    void plantBomb(host::Vector3 at);
    void lobCharge(const host::Ref<ArrowLauncher>& launcherTemplate, bool withCue, host::Vector3 at);
    void placeObject(const host::Ref<host::SceneObject>& objectTemplate,
                     const host::Ref<host::SceneObject>& bar, bool& flag, host::Vector3 offset, Cue cue,
                     host::Vector3 at);
    void dropFromAbove(const host::RaycastHit& hit);
    void streamShot(const host::Ref<ObjLerp>& shotTemplate);

    host::Routine CallInvokeFunctionNewEffect(host::Vector3 tr);
    host::Routine CallInvokeFunction1();
    host::Routine CallInvokeFunction2();

    host::Vector3 hitPointPos;
    host::Ref<host::SceneObject> hitPointTransform;
    bool canPlaceBomb = true;
    host::Ref<host::SceneObject> bombAttack2Temp;
};
