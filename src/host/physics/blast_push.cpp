#include "host/physics/blast_push.h"

#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {

HOST_COMPONENT(BlastPush)
HOST_COMPONENT(BlastProof)

void BlastPush::describe(ClassBuilder& c) {
    c.field<&BlastPush::radius>("radius");
    c.field<&BlastPush::force>("force");
    c.field<&BlastPush::upwardShare>("upwardShare");
    c.field<&BlastPush::maxSpeedChange>("maxSpeedChange");
    c.privateField<&BlastPush::pending>("pending");
}

// The push waits for the next physics step, so that bodies that came out in the same frame as the blast
// (the pieces of what it broke) are in the simulation and are pushed as well.
void BlastPush::onActivate() {
    pending = true;
}

void BlastPush::onPhysicsStep() {
    if (!pending) return;
    pending = false;
    if (!(radius > 0) || !(force > 0)) return;
    const Vector3 centre = transform().position();
    const float up = std::clamp(upwardShare, 0.0f, 1.0f);
    // Taken first: a push touches no list, but the bodies are chosen before any of them moves. Kinematic
    // bodies (every other blast's sphere among them) are left out of the list itself, so that many blasts
    // in one step do not each look at all the others.
    std::vector<RigidBody*> near;
    for (Component* c : world().active<RigidBody>().where(RigidBody::dynamic)) {
        auto* body = static_cast<RigidBody*>(c);
        if (body->object().findComponent<BlastProof>()) continue;
        if ((body->transform().position() - centre).magnitude() <= radius) near.push_back(body);
    }
    for (RigidBody* body : near) {
        const Vector3 offset = body->transform().position() - centre;
        const float distance = offset.magnitude();
        const Vector3 away = distance > 1e-4f ? offset / distance : Vector3::up();
        Vector3 direction = away * (1 - up) + Vector3::up() * up;
        const float length = direction.magnitude();
        direction = length > 1e-4f ? direction / length : Vector3::up();
        const float mass = std::max(body->mass(), 1e-3f);
        const float falloff = 1 - distance / radius;
        const float impulse = falloff * std::min(force, std::max(maxSpeedChange, 0.0f) * mass);
        body->AddForce(direction * impulse, ForceMode::Impulse);
        body->WakeUp();
    }
}

} // namespace host
