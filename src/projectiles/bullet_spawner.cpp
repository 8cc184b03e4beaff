/*
 * Works in two independent parts: each activation starts a routine that waits and then detaches
 * the object, while the frame callback adds a forward force to rb, gated by canMove.
 */
#include "projectiles/bullet_spawner.h"

#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(BulletSpawner)

namespace {
constexpr double kDetachAfter = 0.9;
constexpr float kPush = 5100;
} // namespace

void BulletSpawner::describe(host::ClassBuilder& c) {
    c.field<&BulletSpawner::rb>("rb");
    c.privateField<&BulletSpawner::canMove>("canMove");
    c.routine<&BulletSpawner::CallInvokeFunction>("CallInvokeFunction");
}

void BulletSpawner::onActivate() {
    startRoutine(CallInvokeFunction());
}

host::Routine BulletSpawner::CallInvokeFunction() {
    co_await host::wait(kDetachAfter);
    // Only the parent link is cut here; rb and canMove stay as they were, so the push neither
    // starts nor stops with the release.
    transform().detach();
}

void BulletSpawner::onFrame() {
    if (!canMove) return;
    rb->AddForce(host::Vector3::forward() * (world().time().deltaTime() * kPush), host::ForceMode::Force);
}
