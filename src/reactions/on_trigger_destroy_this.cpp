/*
 * Answers the first trigger entry with an accepted tag by copying an effect to its own position
 * and switching its object off. The flag then blocks later entries, even if the object is switched
 * on again.
 */
#include "reactions/on_trigger_destroy_this.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnTriggerDestroyThis)

void OnTriggerDestroyThis::describe(host::ClassBuilder& c) {
    c.privateField<&OnTriggerDestroyThis::oneTimeUsage>("oneTimeUsage");
    c.field<&OnTriggerDestroyThis::particle>("particle");
}

void OnTriggerDestroyThis::onTriggerEntry(const host::Contact& other) {
    if (oneTimeUsage) return;
    if (other.tag != "break2" && other.tag != "Hit" && other.tag != "blank") return;
    const host::SceneObject& effect = *particle;
    world().copy(effect, transform().position(), effect.transform().rotation());
    object().setActive(false);
    oneTimeUsage = true;
}
