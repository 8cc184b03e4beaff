#pragma once

#include "host/loop/routine.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

class MousePosition;
class ObjLerp;

namespace host {
class RigidBody;
class Transform;
} // namespace host

/// An aircraft: flies toward a target transform at a constant speed (lerpSpeed × 5 units a second of
/// scaled game time), following the target if it moves and stopping exactly on it. The start of every
/// new flight switches gravity on for its rigid body (unless isPlane) and puts the game into slow motion.
/// The scene data calls its operations by name (animation events, bindings); an explosive charge on the
/// aircraft clears canLerp when it blows the aircraft up.
class PlaneLerp : public host::Component {
  public:
    host::Ref<::MousePosition> MousePosition;
    bool canLerp = false;
    float lerpSpeed = 10;
    host::Ref<host::SceneObject> explosionAttack1;
    bool isPlane = false;
    bool hasSecondDestination = false;
    host::Ref<host::SceneObject> planeDestination2;
    host::Ref<ObjLerp> bullet;

    void onStart() override;
    void onFrame() override;

    void SetDestinationToPoint(host::Transform& t);
    /// With MousePosition.attack6BlankArea set, first moves `t` itself to x = -3. One second later the
    /// aircraft turns to planeDestination2 and flies there.
    void SetPlaneDestinationToPoint(host::Transform& t);
    /// Flies to the second target, keeping the current flight's start.
    void SetPlaneStraight();
    /// Moves the current target object onto the second target.
    void SetDestinationForStraightPlane();
    void SetDestinationToPointAttack4(host::Transform& t, host::Vector3 point);
    void SetDestinationToPointAttack42(host::Transform& t, host::Vector3 point);
    /// Releases the carried projectile at the scene root and sends it to `pos`.
    void SetBulletDestination(host::Transform& pos);

    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction1();

    host::Ref<host::RigidBody> rb;
    host::Ref<host::SceneObject> destination;
    host::Ref<host::SceneObject> destination2;
    bool oneTime = false;
    bool oneTimeUsage = false;
};
