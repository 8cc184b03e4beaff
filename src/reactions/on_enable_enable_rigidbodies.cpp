/*
 * Each activation turns gravity on for the listed bodies; their other settings, such as being
 * kinematic, are not touched here.
 */
#include "reactions/on_enable_enable_rigidbodies.h"

#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"

HOST_COMPONENT(OnEnableEnableRigidbodies)

void OnEnableEnableRigidbodies::describe(host::ClassBuilder& c) {
    c.field<&OnEnableEnableRigidbodies::objs>("objs");
}

void OnEnableEnableRigidbodies::onActivate() {
    for (const host::Ref<host::RigidBody>& body : objs)
        body->setUseGravity(true);
}
