/*
 * Runs its work as one delayed step: activation starts CallInvokeFunction, which waits, detaches
 * the object and shows the particle, then either ends or goes on to the explosion.
 * CallInvokeFunction2 is not part of that sequence; it is registered as an operation.
 */
#include "reactions/on_enable_change_parent_after_time.h"

#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnEnableChangeParentAfterTime)

void OnEnableChangeParentAfterTime::describe(host::ClassBuilder& c) {
    using O = OnEnableChangeParentAfterTime;
    c.field<&O::timer>("timer");
    c.field<&O::hasOtherFunction>("hasOtherFunction");
    c.field<&O::rb>("rb");
    c.field<&O::particle>("particle");
    c.field<&O::explosion>("explosion");
    c.routine<&O::CallInvokeFunction>("CallInvokeFunction");
    c.operation<&O::CallInvokeFunction2>("CallInvokeFunction2");
}

void OnEnableChangeParentAfterTime::onActivate() {
    startRoutine(CallInvokeFunction());
}

host::Routine OnEnableChangeParentAfterTime::CallInvokeFunction() {
    co_await host::wait(timer);
    // Every reference the step uses is taken first, so a missing one leaves the object as it was.
    host::SceneObject& trail = *particle;
    // The null pointer doubles as the choice of the short path, so explosion may stay unset while
    // hasOtherFunction is false.
    const host::SceneObject* blast = hasOtherFunction ? &*explosion : nullptr;
    transform().detach();
    trail.setActive(true);
    if (!blast) co_return;
    world().copy(*blast, transform().position(), transform().rotation()).setActive(true);
    // Detached before the destroy below, because a particle that is still a child would be
    // destroyed together with the object.
    trail.transform().detach();
    world().destroy(object());
}

void OnEnableChangeParentAfterTime::CallInvokeFunction2() {
    host::RigidBody& body = *rb;
    body.setUseGravity(false);
    body.setIsKinematic(true);
}
