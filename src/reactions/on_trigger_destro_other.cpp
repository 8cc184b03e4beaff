/*
 * Removes the scene object behind each collider that enters the trigger, skipping a contact that
 * has no object to give.
 */
#include "reactions/on_trigger_destro_other.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnTriggerDestroOther)

void OnTriggerDestroOther::describe(host::ClassBuilder& c) {
    (void)c;
}

void OnTriggerDestroOther::onTriggerEntry(const host::Contact& other) {
    if (host::SceneObject* entering = other.object.get()) world().destroy(*entering);
}
