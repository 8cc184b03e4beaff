#pragma once

#include "host/loop/routine.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

class MousePosition;

namespace host {
class RigidBody;
class Transform;
} // namespace host

/// A guided projectile: once given a destination it glides toward it every frame by exponential
/// smoothing (never quite arriving by itself), moving its transform directly. The first frame of every
/// new flight switches gravity on for its rigid body (unless hasRbCall) and puts the game into slow
/// motion. Reaction components on the projectile or its target end the flight.
class ObjLerp : public host::Component {
  public:
    host::Ref<::MousePosition> MousePosition;
    bool canLerp = false;
    bool downLerp = false;
    float lerpSpeed = 10;
    bool hasDownDestionation = false;
    bool hasRbCall = false;

    void onStart() override;
    void onFrame() override;

    /// Turns toward `t` at once and flies there; `tr` is not used.
    void SetDestinationToExactPointPositionOnly(host::Vector3 t, const host::Transform* tr);
    /// Flies to where `t` is now and stops by itself 0.38 s later. With MousePosition.attack6BlankArea
    /// set, first moves the target itself to x = -3, 20 units lower.
    void SetDestinationToPointMy(host::Transform& t);
    void SetDestinationToPoint(const host::Transform& t);
    /// Moves the goal 100 units down when hasDownDestionation; keeps the current flight going.
    void SetDestinationDown();
    void SetDestinationToPointAttack4(host::Transform& t, host::Vector3 point);
    void SetDestinationToPointAttack4Two(host::Transform& t, host::Vector3 point);
    void SetDestinationToPointAttack42(host::Transform& t, host::Vector3 point);

    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction();
    void clearBlankArea();

    host::Ref<host::RigidBody> rb;
    host::Vector3 destination;
    host::Ref<host::SceneObject> destination2;
    bool oneTime = false;
    bool oneTimeUsage = false;
};
