/*
 * Turns activation into a delayed self-destruction: onActivate only starts the routine, which
 * waits for the timer and then asks the world to destroy the object carrying this component.
 */
#include "reactions/on_enable_destroy_after_time.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnEnableDestroyAfterTime)

void OnEnableDestroyAfterTime::describe(host::ClassBuilder& c) {
    c.field<&OnEnableDestroyAfterTime::timer>("timer");
    c.routine<&OnEnableDestroyAfterTime::CallInvokeFunction>("CallInvokeFunction");
}

void OnEnableDestroyAfterTime::onActivate() {
    startRoutine(CallInvokeFunction());
}

host::Routine OnEnableDestroyAfterTime::CallInvokeFunction() {
    co_await host::wait(timer);
    world().destroy(object());
}
