/*
 * Each activation starts a wait that ends by turning one object on and the owner off.
 */
#include "reactions/on_enable_enable_object_after_time.h"

#include "host/meta/class_registry.h"

HOST_COMPONENT(OnEnableEnableObjectAfterTime)

void OnEnableEnableObjectAfterTime::describe(host::ClassBuilder& c) {
    using O = OnEnableEnableObjectAfterTime;
    c.field<&O::obj>("obj");
    c.field<&O::timer>("timer");
    c.routine<&O::C1>("C1");
}

void OnEnableEnableObjectAfterTime::onActivate() {
    startRoutine(C1());
}

host::Routine OnEnableEnableObjectAfterTime::C1() {
    co_await host::wait(timer);
    obj->setActive(true);
    // The owner goes off last, once `obj` has already been switched on.
    object().setActive(false);
}
