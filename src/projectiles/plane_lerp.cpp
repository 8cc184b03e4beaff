/*
 * Flies an object at constant speed toward another object, held by reference so that its position
 * is read afresh each frame. destination is the target being flown to; destination2 keeps a second
 * one until SetPlaneStraight switches to it or SetDestinationForStraightPlane copies its position.
 * Clearing oneTime makes the next flying frame apply gravity and slow motion again, while canLerp
 * alone starts and stops the movement.
 */
#include "projectiles/plane_lerp.h"

#include "attacks/mouse_position.h"
#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"
#include "host/platform/log.h"
#include "host/scene/world_api.h"
#include "projectiles/obj_lerp.h"

HOST_COMPONENT(PlaneLerp)

namespace {
constexpr float kSlowMotion = 0.5f;
constexpr float kSpeedFactor = 5; // units a second per unit of lerpSpeed
constexpr double kRedirectAfter = 1;
constexpr float kBlankAreaX = -3;
} // namespace

void PlaneLerp::describe(host::ClassBuilder& c) {
    using P = PlaneLerp;
    c.field<&P::MousePosition>("MousePosition");
    c.privateField<&P::rb>("rb");
    c.privateField<&P::destination>("destination");
    c.privateField<&P::destination2>("destination2");
    c.field<&P::canLerp>("canLerp");
    c.privateField<&P::oneTime>("oneTime");
    c.privateField<&P::oneTimeUsage>("oneTimeUsage");
    c.field<&P::lerpSpeed>("lerpSpeed");
    c.field<&P::explosionAttack1>("explosionAttack1");
    c.field<&P::isPlane>("isPlane");
    c.field<&P::hasSecondDestination>("hasSecondDestination");
    c.field<&P::planeDestination2>("planeDestination2");
    c.field<&P::bullet>("bullet");
    c.operation<&P::SetDestinationToPoint>("SetDestinationToPoint");
    c.operation<&P::SetPlaneDestinationToPoint>("SetPlaneDestinationToPoint");
    c.operation<&P::SetPlaneStraight>("SetPlaneStraight");
    c.operation<&P::SetDestinationForStraightPlane>("SetDestinationForStraightPlane");
    c.operation<&P::SetDestinationToPointAttack4>("SetDestinationToPointAttack4");
    c.operation<&P::SetDestinationToPointAttack42>("SetDestinationToPointAttack42");
    c.operation<&P::SetBulletDestination>("SetBulletDestination");
    c.routine<&P::CallInvokeFunction1>("CallInvokeFunction1");
}

void PlaneLerp::onStart() {
    rb = host::Ref<host::RigidBody>(object().findComponent<host::RigidBody>());
}

void PlaneLerp::onFrame() {
    // Arrival doesn't clear canLerp, so an aircraft resting on its target sets off again if the
    // target moves.
    if (!canLerp) return;
    // A flight whose target or body is gone stops with one missing-reference line, not one a frame.
    if (!destination || (!oneTime && !isPlane && !rb)) {
        // Cleared before the two reads below, so that the next frame returns at the top even if a
        // missing reference ends this call. The body counts as missing only when the gravity step
        // is still due.
        canLerp = false;
        (void)destination->transform();
        (void)*rb;
    }
    if (!oneTime) {
        if (!isPlane) rb->setUseGravity(true);
        world().time().setTimeScale(kSlowMotion);
        oneTime = true;
    }
    // With lerpSpeed 10 this is 50 units a second, or 1 unit in a frame of 0.02 s.
    const float step = world().time().deltaTime() * lerpSpeed * kSpeedFactor;
    transform().setPosition(
        host::moveTowards(transform().position(), destination->transform().position(), step));
}

void PlaneLerp::SetDestinationToPoint(host::Transform& t) {
    destination = host::Ref<host::SceneObject>(&t.object());
    oneTime = false;
    canLerp = true;
}

void PlaneLerp::SetPlaneDestinationToPoint(host::Transform& t) {
    if (MousePosition->attack6BlankArea) {
        const host::Vector3 at = t.position();
        // Only x changes here: a target at (12, 30, 7) goes to (-3, 30, 7).
        t.setPosition({kBlankAreaX, at.y, at.z});
        MousePosition->attack6BlankArea = false;
    }
    oneTime = false;
    destination = host::Ref<host::SceneObject>(&t.object());
    canLerp = true;
    startRoutine(CallInvokeFunction1());
}

// Needs destination2 to be set beforehand, by one of the Attack4 methods or from the registered
// field. oneTime is not cleared, so a flight under way changes target without a new slow-motion
// start.
void PlaneLerp::SetPlaneStraight() {
    host::SceneObject& second = *destination2;
    destination = host::Ref<host::SceneObject>(&second);
    canLerp = true;
}

void PlaneLerp::SetDestinationForStraightPlane() {
    host::SceneObject& target = *destination;
    const host::SceneObject& second = *destination2;
    oneTime = false;
    // Moves the target object and not the reference to it; onFrame then follows it there. canLerp
    // is untouched, so this doesn't set a stopped aircraft flying.
    target.transform().setPosition(second.transform().position());
}

void PlaneLerp::SetDestinationToPointAttack4(host::Transform& t, host::Vector3 point) {
    destination2 = host::Ref<host::SceneObject>(&t.object());
    oneTime = false;
    t.setPosition(point);
    // Without hasSecondDestination the aircraft keeps its former target, and `t` waits in
    // destination2 for SetPlaneStraight.
    if (hasSecondDestination) destination = destination2;
    canLerp = true;
}

void PlaneLerp::SetDestinationToPointAttack42(host::Transform& t, host::Vector3 point) {
    (void)point;
    destination2 = host::Ref<host::SceneObject>(&t.object());
    oneTime = false;
    canLerp = true;
}

void PlaneLerp::SetBulletDestination(host::Transform& pos) {
    ObjLerp& carried = *bullet;
    // Detached first, so that the aircraft's further movement no longer carries the projectile
    // along on its own flight.
    carried.transform().detach();
    carried.SetDestinationToPoint(pos);
}

host::Routine PlaneLerp::CallInvokeFunction1() {
    // The flight toward the first target goes on during this wait.
    co_await host::wait(kRedirectAfter);
    world().log().write("Called");
    host::SceneObject& next = *planeDestination2;
    transform().lookAt(next.transform().position(), host::Vector3::up());
    // Only the target is replaced: a flight stopped during the wait stays stopped, and gravity and
    // slow motion are not applied again.
    destination = planeDestination2;
}
