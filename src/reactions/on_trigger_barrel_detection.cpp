/*
 * The first matching trigger entry switches an object on and sets a flag that blocks later ones.
 */
#include "reactions/on_trigger_barrel_detection.h"

#include "host/meta/class_registry.h"

HOST_COMPONENT(OnTriggerBarrelDetection)

void OnTriggerBarrelDetection::describe(host::ClassBuilder& c) {
    c.privateField<&OnTriggerBarrelDetection::oneTimeusage>("oneTimeusage");
    c.field<&OnTriggerBarrelDetection::obj>("obj");
}

void OnTriggerBarrelDetection::onTriggerEntry(const host::Contact& other) {
    // Entries with another tag do not use up the single go.
    if (other.tag != "break" || oneTimeusage) return;
    obj->setActive(true);
    oneTimeusage = true;
}
