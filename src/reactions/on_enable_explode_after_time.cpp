/*
 * Activation hands the delay to the referenced charge; no countdown or flag is kept here, so
 * repeated activations are all passed on.
 */
#include "reactions/on_enable_explode_after_time.h"

#include "host/meta/class_registry.h"
#include "reactions/on_trigger_explode.h"

HOST_COMPONENT(OnEnableExplodeAfterTime)

void OnEnableExplodeAfterTime::describe(host::ClassBuilder& c) {
    c.field<&OnEnableExplodeAfterTime::_oneTriggerExplode>("_oneTriggerExplode");
    c.field<&OnEnableExplodeAfterTime::timer>("timer");
}

void OnEnableExplodeAfterTime::onActivate() {
    _oneTriggerExplode->ExplodeAfterTime(timer);
}
