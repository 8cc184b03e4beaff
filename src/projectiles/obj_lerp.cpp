/*
 * Moves an object toward a stored point, a fraction of the remaining way each frame. The
 * SetDestination methods only record the goal and set canLerp; the movement itself happens in
 * onFrame. Clearing oneTime marks a new flight, whose first frame applies gravity and slow motion
 * and sets it again. The goal is a position and not a reference, so a target that moves later is
 * not followed.
 */
#include "projectiles/obj_lerp.h"

#include "attacks/mouse_position.h"
#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(ObjLerp)

namespace {
constexpr float kSlowMotion = 0.5f;
constexpr double kStopAfter = 0.38;
constexpr host::Vector3 kSink{0, -10, 0};
constexpr host::Vector3 kDownDestination{0, -100, 0};
constexpr float kBlankAreaX = -3;
constexpr float kBlankAreaDrop = 20;

// Interpolation that lands exactly on `to` once the fraction reaches 1.
host::Vector3 closeIn(host::Vector3 from, host::Vector3 to, float f) {
    // At a fraction of 1 the sum could miss `to` by a rounding error, so `to` itself is returned.
    return f >= 1 ? to : from + (to - from) * f;
}
} // namespace

void ObjLerp::describe(host::ClassBuilder& c) {
    using O = ObjLerp;
    c.field<&O::MousePosition>("MousePosition");
    c.privateField<&O::rb>("rb");
    c.privateField<&O::destination>("destination");
    c.privateField<&O::destination2>("destination2");
    c.field<&O::canLerp>("canLerp");
    c.field<&O::downLerp>("downLerp");
    c.privateField<&O::oneTime>("oneTime");
    c.privateField<&O::oneTimeUsage>("oneTimeUsage");
    c.field<&O::lerpSpeed>("lerpSpeed");
    c.field<&O::hasDownDestionation>("hasDownDestionation");
    c.field<&O::hasRbCall>("hasRbCall");
    c.operation<&O::SetDestinationToExactPointPositionOnly>("SetDestinationToExactPointPositionOnly");
    c.operation<&O::SetDestinationToPointMy>("SetDestinationToPointMy");
    c.operation<&O::SetDestinationToPoint>("SetDestinationToPoint");
    c.operation<&O::SetDestinationDown>("SetDestinationDown");
    c.operation<&O::SetDestinationToPointAttack4>("SetDestinationToPointAttack4");
    c.operation<&O::SetDestinationToPointAttack4Two>("SetDestinationToPointAttack4Two");
    c.operation<&O::SetDestinationToPointAttack42>("SetDestinationToPointAttack42");
    c.routine<&O::CallInvokeFunction>("CallInvokeFunction");
}

void ObjLerp::onStart() {
    // This is the body that the first frame of a flight switches gravity on for; an object without
    // one needs hasRbCall set, which skips the only use of rb.
    rb = host::Ref<host::RigidBody>(object().findComponent<host::RigidBody>());
}

void ObjLerp::onFrame() {
    if (!canLerp) return;
    if (!oneTime) {
        if (!hasRbCall) rb->setUseGravity(true);
        world().time().setTimeScale(kSlowMotion);
        oneTime = true;
    }
    const host::Vector3 p = transform().position();
    // With lerpSpeed 10, a frame of 0.02 s covers 0.2 of the remaining way, and one of 0.1 s or
    // longer is clamped to 1 and lands on the goal instead of overshooting it.
    const float f = host::clamp(world().time().deltaTime() * lerpSpeed, 0.0f, 1.0f);
    // While downLerp is set, destination is ignored: the goal lies 10 units below the current
    // position and moves along with it, so the object sinks steadily, by 2 units in a frame whose
    // fraction is 0.2.
    transform().setPosition(downLerp ? closeIn(p, p + kSink, f) : closeIn(p, destination, f));
}

// Uses up the blank-area request without moving a target, so that a later SetDestinationToPointMy
// doesn't act on it.
void ObjLerp::clearBlankArea() {
    if (MousePosition->attack6BlankArea) MousePosition->attack6BlankArea = false;
}

void ObjLerp::SetDestinationToExactPointPositionOnly(host::Vector3 t, const host::Transform* tr) {
    (void)tr;
    clearBlankArea();
    // Turned once here; onFrame changes the position alone, so the object keeps this facing for
    // the flight.
    transform().lookAt(t, host::Vector3::up());
    oneTime = false;
    destination = t;
    canLerp = true;
}

void ObjLerp::SetDestinationToPointMy(host::Transform& t) {
    if (MousePosition->attack6BlankArea) {
        const host::Vector3 at = t.position();
        // The target has to move before destination is read below, or the flight would head for
        // the old place. A target at (8, 30, 5) goes to (-3, 10, 5), and that becomes the goal.
        t.setPosition({kBlankAreaX, at.y - kBlankAreaDrop, at.z});
        MousePosition->attack6BlankArea = false;
    }
    oneTime = false;
    destination = t.position();
    canLerp = true;
    startRoutine(CallInvokeFunction());
}

void ObjLerp::SetDestinationToPoint(const host::Transform& t) {
    clearBlankArea();
    oneTime = false;
    destination = t.position();
    canLerp = true;
}

void ObjLerp::SetDestinationDown() {
    // The offset adds up over calls: a goal at y = 5 goes to -95, then to -195. oneTime is left
    // alone, so a flight already begun doesn't request slow motion again.
    if (hasDownDestionation) destination = destination + kDownDestination;
    canLerp = true;
}

void ObjLerp::SetDestinationToPointAttack4(host::Transform& t, host::Vector3 point) {
    destination2 = host::Ref<host::SceneObject>(&t.object());
    oneTime = false;
    t.setPosition(point);
    // Reads back the position just given to `t`, so the goal is `point`.
    destination = destination2->transform().position();
    canLerp = true;
}

void ObjLerp::SetDestinationToPointAttack4Two(host::Transform& t, host::Vector3 point) {
    (void)point;
    destination2 = host::Ref<host::SceneObject>(&t.object());
    oneTime = false;
    destination = t.position();
    canLerp = true;
}

void ObjLerp::SetDestinationToPointAttack42(host::Transform& t, host::Vector3 point) {
    (void)point;
    destination2 = host::Ref<host::SceneObject>(&t.object());
    oneTime = false;
    canLerp = true;
}

host::Routine ObjLerp::CallInvokeFunction() {
    co_await host::wait(kStopAfter);
    // Leaves destination and oneTime as they are, so setting canLerp again resumes the same flight
    // without another slow-motion start.
    canLerp = false;
}
