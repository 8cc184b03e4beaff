/*
 * Each activation starts its own wait of `timer` seconds, after which the owning object is
 * switched off.
 */
#include "reactions/on_enable_disable_after_time.h"

#include "host/meta/class_registry.h"
#include "host/scene/scene_object.h"

HOST_COMPONENT(OnEnableDisableAfterTime)

void OnEnableDisableAfterTime::describe(host::ClassBuilder& c) {
    c.field<&OnEnableDisableAfterTime::timer>("timer");
    c.routine<&OnEnableDisableAfterTime::CallInvokeFunction>("CallInvokeFunction");
}

void OnEnableDisableAfterTime::onActivate() {
    startRoutine(CallInvokeFunction());
}

host::Routine OnEnableDisableAfterTime::CallInvokeFunction() {
    co_await host::wait(timer);
    // The object is kept, so a later activation runs the whole wait again.
    object().setActive(false);
}
