#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

namespace host {
class JoystickPad;
class RigidBody;
} // namespace host

/// A body driven by two joysticks, in the physics step: moveJoy sets its velocity on the horizontal plane
/// (speed at full deflection) and turns it toward its way, rotateJoy turns the gun and fires while pressed,
/// one bullet every attck_rate seconds of game time; a rate of 0 fires one every physics step while it is
/// held (the bullets' own timed removal and the world's object budget bound how many there are).
class Movement : public host::Component {
  public:
    float speed = 5;
    host::Ref<host::JoystickPad> moveJoy;
    host::Ref<host::JoystickPad> rotateJoy;
    host::Ref<host::SceneObject> Gun;
    host::Ref<host::SceneObject> bulletSpawn;
    host::Ref<host::RigidBody> bulletPrefab;
    float attck_rate = 0;

    /// Fires one bullet from bulletSpawn if the shot delay has passed.
    void Shoot();

    void onPhysicsStep() override;
    static void describe(host::ClassBuilder& c);

  private:
    float delay = 0;
};
