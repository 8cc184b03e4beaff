/*
 * On activation two objects are switched on and two others off, with no way back in this class.
 */
#include "reactions/on_enable_disable_upper_building.h"

#include "host/meta/class_registry.h"

HOST_COMPONENT(OnEnableDisableUpperBuilding)

void OnEnableDisableUpperBuilding::describe(host::ClassBuilder& c) {
    using O = OnEnableDisableUpperBuilding;
    c.field<&O::shattered1>("shattered1");
    c.field<&O::shattered2>("shattered2");
    c.field<&O::buildings>("buildings");
    c.field<&O::buildings2>("buildings2");
}

void OnEnableDisableUpperBuilding::onActivate() {
    // The shattered groups go on first, so neither version is missing between these calls.
    shattered1->setActive(true);
    shattered2->setActive(true);
    buildings->setActive(false);
    buildings2->setActive(false);
}
