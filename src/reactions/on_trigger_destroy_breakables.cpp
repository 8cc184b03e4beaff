/*
 * Filters trigger entries by tag and destroys the entering collider component rather than its
 * scene object; a contact without a collider is ignored.
 */
#include "reactions/on_trigger_destroy_breakables.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnTriggerDestroyBreakables)

void OnTriggerDestroyBreakables::describe(host::ClassBuilder&) {}

void OnTriggerDestroyBreakables::onTriggerEntry(const host::Contact& other) {
    if (other.tag != "break") return;
    if (host::Component* collider = other.collider.get()) world().destroy(*collider);
}
