/*
 * Reads two joysticks in the physics step, writes the body's velocity, turns the body and the gun,
 * and fires while the aiming stick is pressed. Shoot keeps its own time gate in delay, so calls
 * from the physics step and through the registered operation share one firing rate.
 */
#include "controls/movement.h"

#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"
#include "host/scene/world_api.h"
#include "host/ui/joystick_pad.h"

HOST_COMPONENT(Movement)

namespace {
constexpr float kTurnSpeed = 15;
constexpr float kPush = 1000; // continuous force on a fired bullet, for one physics step
} // namespace

void Movement::describe(host::ClassBuilder& c) {
    c.field<&Movement::speed>("speed");
    c.field<&Movement::moveJoy>("moveJoy");
    c.field<&Movement::rotateJoy>("rotateJoy");
    c.field<&Movement::Gun>("Gun");
    c.field<&Movement::bulletSpawn>("bulletSpawn");
    c.field<&Movement::bulletPrefab>("bulletPrefab");
    c.field<&Movement::attck_rate>("attck_rate");
    c.privateField<&Movement::delay>("delay");
    c.operation<&Movement::Shoot>("Shoot");
}

void Movement::onPhysicsStep() {
    // A missing joystick, gun or body leaves out the steps that need it.
    const host::JoystickPad* move = moveJoy.get();
    const host::JoystickPad* aim = rotateJoy.get();
    if (auto* body = object().findComponent<host::RigidBody>()) {
        // The stick's y drives z, so at speed 5 a coordinate of (0.6, 0.8) gives (3, 0, 4).
        // Without moveJoy the velocity is written as zero, which holds the body still.
        const host::Vector2 c = move ? move->coordinate() : host::Vector2{};
        body->setVelocity({c.x * speed, 0, c.y * speed});
    }
    if (move) move->rotate(transform(), kTurnSpeed);
    if (host::SceneObject* gun = Gun.get(); gun && aim) aim->rotate(gun->transform(), kTurnSpeed);
    if (aim && aim->pressed()) Shoot();
}

void Movement::Shoot() {
    const double now = world().time().time();
    // delay holds the game time that must be passed before the next shot: after one at 10 s with a
    // rate of 0.5 it is 10.5, and a call at exactly 10.5 is still refused.
    if (!(now > delay)) return;
    const host::RigidBody& prefab = *bulletPrefab;
    const host::Transform& muzzle = bulletSpawn->transform();
    host::RigidBody& bullet = world().copy(prefab, muzzle.position(), muzzle.localRotation());
    bullet.AddForce(muzzle.forward() * kPush, host::ForceMode::Force);
    delay = float(now) + attck_rate;
}
