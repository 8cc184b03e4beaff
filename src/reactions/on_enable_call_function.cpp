/*
 * Forwards its object's activation to another component and, if the flag asks for it, swaps a
 * button for another object on deactivation, except while the scene is being cleared.
 */
#include "reactions/on_enable_call_function.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"
#include "host/ui/widgets.h"
#include "reactions/on_enable_check_sprites.h"

HOST_COMPONENT(OnEnableCallFunction)

void OnEnableCallFunction::describe(host::ClassBuilder& c) {
    using O = OnEnableCallFunction;
    c.field<&O::_OnEnableCheckSprites>("_OnEnableCheckSprites");
    c.field<&O::hasDisableFunction>("hasDisableFunction");
    c.field<&O::adBtn>("adBtn");
    c.field<&O::attackBtn>("attackBtn");
}

void OnEnableCallFunction::onActivate() {
    _OnEnableCheckSprites->ResetSprites();
}

void OnEnableCallFunction::onDeactivate() {
    if (!hasDisableFunction || world().clearingScene()) return;
    // Both references are taken before anything changes, so a missing one cannot leave the swap
    // half done.
    host::Button& button = *attackBtn;
    host::SceneObject& ad = *adBtn;
    button.interactable = false;
    ad.setActive(true);
}
