/*
 * Each activation switches one referenced object off; nothing here switches it on again.
 */
#include "reactions/on_enable_disable_object.h"

#include "host/meta/class_registry.h"

HOST_COMPONENT(OnEnableDisableObject)

void OnEnableDisableObject::describe(host::ClassBuilder& c) {
    c.field<&OnEnableDisableObject::obj>("obj");
}

void OnEnableDisableObject::onActivate() {
    obj->setActive(false);
}
