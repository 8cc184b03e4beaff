/*
 * Moves the body by setting its position each frame while its gravity is off. Trigger entries
 * choose a goal and a rate and set `canLerp`; onFrame() then covers a fraction of the remaining
 * way each frame until an exit, or the end of the lift time, clears `canLerp` and turns gravity
 * back on. `hasNotTimer` tells the two modes apart: a lift is timed, a pull lasts until the exit.
 * onStart() has to run first, since it supplies the body, the base rate and the lift goal.
 */
#include "reactions/on_trigger_gravity_up.h"

#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"
#include "host/scene/world_api.h"

#include <string_view>

HOST_COMPONENT(OnTriggerGravityUp)

namespace {
constexpr float kSpeed = 0.015f;
constexpr float kLiftTime = 3.5f;
constexpr host::Vector3 kHighAbove{0, 1000, 0};
constexpr float kStrongPull = 50;
constexpr float kWeakPull = 10;
constexpr std::string_view kLift = "gravityUp";
constexpr std::string_view kStrongField = "gravityTowards";
constexpr std::string_view kWeakField = "gravityTowards2";
constexpr std::string_view kFire = "bottlefire";
} // namespace

void OnTriggerGravityUp::describe(host::ClassBuilder& c) {
    using O = OnTriggerGravityUp;
    c.privateField<&O::oneTimeUsage>("oneTimeUsage");
    c.privateField<&O::oneTimeUsage1>("oneTimeUsage1");
    c.privateField<&O::oneTimeUsage2>("oneTimeUsage2");
    c.privateField<&O::oneTimeUsage3>("oneTimeUsage3");
    c.field<&O::fire>("fire");
    c.privateField<&O::canLerp>("canLerp");
    c.privateField<&O::rb>("rb");
    c.privateField<&O::destination>("destination");
    c.privateField<&O::timer>("timer");
    c.privateField<&O::speed>("speed");
    c.privateField<&O::hasNotTimer>("hasNotTimer");
}

void OnTriggerGravityUp::onStart() {
    speed = kSpeed;
    rb = host::Ref<host::RigidBody>(object().findComponent<host::RigidBody>());
    destination = transform().position() + kHighAbove;
}

void OnTriggerGravityUp::onFrame() {
    if (!canLerp) return;
    const float dt = world().time().deltaTime();
    // The step is a share of the remaining way, so the body slows as it nears the goal. With speed
    // 0.015 and dt 0.02, t is 0.0003, or 0.3 units of the first 1000. The clamp keeps a long frame
    // from overshooting the goal.
    const float t = host::clamp(speed * dt, 0.0f, 1.0f);
    const host::Vector3 p = transform().position();
    transform().setPosition(p + (destination - p) * t);
    if (hasNotTimer) return;
    // The test comes before the subtraction, so the frame that takes the timer below zero still
    // returns; the next one moves the body once more and then ends the lift.
    if (timer >= 0) {
        timer -= dt;
        return;
    }
    host::RigidBody& body = *rb;
    // `oneTimeUsage` stays set here, so the lift does not begin again until the body has left the
    // field and entered anew.
    canLerp = false;
    timer = kLiftTime;
    body.setUseGravity(true);
}

void OnTriggerGravityUp::onTriggerEntry(const host::Contact& other) {
    // Four independent tests on the same entry; a field's tag matches one of them.
    if (other.tag == kLift && !oneTimeUsage) {
        host::RigidBody& body = *rb;
        canLerp = true;
        body.setUseGravity(false);
        oneTimeUsage = true;
    }
    if (other.tag == kStrongField && !oneTimeUsage1) {
        pullToward(other, kStrongPull);
        oneTimeUsage1 = true;
    }
    if (other.tag == kWeakField && !oneTimeUsage2) {
        pullToward(other, kWeakPull);
        oneTimeUsage2 = true;
    }
    if (other.tag == kFire && !oneTimeUsage3) {
        const host::SceneObject& flames = *fire;
        host::SceneObject& copy = world().copy(flames, transform().position(), transform().rotation());
        // As a child of this object the flames follow the body when it moves.
        copy.transform().setParent(&object());
        oneTimeUsage3 = true;
    }
}

void OnTriggerGravityUp::pullToward(const host::Contact& field, float factor) {
    host::RigidBody& body = *rb;
    const host::Vector3 origin = field.object->transform().position();
    hasNotTimer = true;
    canLerp = true;
    body.setUseGravity(false);
    // Scales the current rate: 0.015 becomes 0.75 in the strong field and 0.15 in the weak one.
    // release() divides by the same factor, so each entry has to be paired with one exit, which
    // the oneTimeUsage flags see to.
    speed *= factor;
    destination = origin;
}

void OnTriggerGravityUp::onTriggerExit(const host::Contact& other) {
    if (other.tag == kLift && oneTimeUsage) {
        host::RigidBody& body = *rb;
        body.setUseGravity(true);
        canLerp = false;
        oneTimeUsage = false;
    }
    if (other.tag == kStrongField && oneTimeUsage1) {
        release(kStrongPull);
        oneTimeUsage1 = false;
    }
    if (other.tag == kWeakField && oneTimeUsage2) {
        release(kWeakPull);
        oneTimeUsage2 = false;
    }
}

void OnTriggerGravityUp::release(float factor) {
    host::RigidBody& body = *rb;
    hasNotTimer = false;
    speed /= factor;
    body.setUseGravity(true);
    canLerp = false;
}
