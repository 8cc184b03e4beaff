#include "projectiles/on_enable_ufo_bool.h"

#include "game_flow/game_manager.h"
#include "host/meta/class_registry.h"
#include "host/scene/scene_object.h"

HOST_COMPONENT(OnEnableUfoBool)

void OnEnableUfoBool::describe(host::ClassBuilder& c) {
    c.field<&OnEnableUfoBool::GameManager>("GameManager");
}

void OnEnableUfoBool::onActivate() {
    GameManager->isUfoEnabled = true;
}

void OnEnableUfoBool::onDeactivate() {
    // Torn down with its scene, it may outlive GameManager by a moment: then there is nothing to clear.
    if (object().destroyed() && !GameManager) return;
    GameManager->isUfoEnabled = false;
}
