/*
 * Hides its object's parent when the player enters the trigger, with a flag that limits this to
 * one time unless repeats are allowed.
 */
#include "reactions/on_trigger_disable_object_this.h"

#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnTriggerDisableObjectThis)

void OnTriggerDisableObjectThis::describe(host::ClassBuilder& c) {
    using O = OnTriggerDisableObjectThis;
    c.privateField<&O::oneTimeUsage>("oneTimeUsage");
    c.field<&O::hasObjToEnable>("hasObjToEnable");
    c.field<&O::obj>("obj");
    c.field<&O::hasMutipleTime>("hasMutipleTime");
}

void OnTriggerDisableObjectThis::onTriggerEntry(const host::Contact& other) {
    if (other.tag != "Player" || oneTimeUsage) return;
    host::SceneObject* parent = transform().parent();
    if (!parent) {
        // A root object has nothing above it to hide.
        world().log().write("OnTriggerDisableObjectThis: '" + object().name() + "' has no parent to hide");
        // Leaves before the flag is set, so a later entry still works if the object has been given
        // a parent.
        return;
    }
    // Comes first, so a missing obj leaves the parent visible.
    if (hasObjToEnable) obj->setActive(true);
    parent->setActive(false);
    if (!hasMutipleTime) oneTimeUsage = true;
}
