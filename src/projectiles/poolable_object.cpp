/*
 * Registers the component and exposes Parent to the scene data.
 */
#include "projectiles/poolable_object.h"

#include "host/meta/class_registry.h"

HOST_COMPONENT(PoolableObject)

void PoolableObject::describe(host::ClassBuilder& c) {
    c.field<&PoolableObject::Parent>("Parent");
}
