/*
 * Ties a button's usability to the active state of another object; the button's earlier state is
 * not saved, so deactivation makes it usable whatever it was before.
 */
#include "reactions/on_enable_disable_interactable.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"
#include "host/ui/widgets.h"

HOST_COMPONENT(OnEnableDisableInteractable)

void OnEnableDisableInteractable::describe(host::ClassBuilder& c) {
    c.field<&OnEnableDisableInteractable::btn>("btn");
}

void OnEnableDisableInteractable::onActivate() {
    btn->interactable = false;
}

void OnEnableDisableInteractable::onDeactivate() {
    if (world().clearingScene()) return; // the button goes with the scene
    btn->interactable = true;
}
