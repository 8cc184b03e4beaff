/*
 * Activation switches another object on, either directly or through a routine that waits first.
 */
#include "reactions/on_enable_enable_object.h"

#include "host/meta/class_registry.h"

HOST_COMPONENT(OnEnableEnableObject)

void OnEnableEnableObject::describe(host::ClassBuilder& c) {
    using O = OnEnableEnableObject;
    c.field<&O::obj>("obj");
    c.field<&O::afterTime>("afterTime");
    c.field<&O::timer>("timer");
    c.routine<&O::CallInvokefunction>("CallInvokefunction");
}

void OnEnableEnableObject::onActivate() {
    // `timer` counts just in the first branch; with `afterTime` set, even a `timer` of 0 goes
    // through the routine.
    if (afterTime)
        startRoutine(CallInvokefunction());
    else
        obj->setActive(true);
}

host::Routine OnEnableEnableObject::CallInvokefunction() {
    co_await host::wait(timer);
    obj->setActive(true);
}
