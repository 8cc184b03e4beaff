/*
 * Each activation overwrites the game manager's shared impact value with its own; the earlier
 * value is not kept or restored.
 */
#include "reactions/on_enable_set_impact_value.h"

#include "game_flow/game_manager.h"
#include "host/meta/class_registry.h"

HOST_COMPONENT(OnEnableSetImpactValue)

void OnEnableSetImpactValue::describe(host::ClassBuilder& c) {
    c.field<&OnEnableSetImpactValue::impactValue>("impactValue");
    c.field<&OnEnableSetImpactValue::GameManager>("GameManager");
}

void OnEnableSetImpactValue::onActivate() {
    GameManager->impactValue = impactValue;
}
