/*
 * Each activation disables one of two colliders, picked by a flag; nothing here enables it again.
 */
#include "reactions/on_enable_disable_box_collider.h"

#include "host/meta/class_registry.h"
#include "host/physics/colliders.h"

HOST_COMPONENT(OnEnableDisableBoxCollider)

void OnEnableDisableBoxCollider::describe(host::ClassBuilder& c) {
    using O = OnEnableDisableBoxCollider;
    c.field<&O::col>("col");
    c.field<&O::hasMeshCol>("hasMeshCol");
    c.field<&O::col2>("col2");
}

void OnEnableDisableBoxCollider::onActivate() {
    // Just the chosen reference is followed, so the other may stay unset.
    if (hasMeshCol)
        col2->setEnabled(false);
    else
        col->setEnabled(false);
}
