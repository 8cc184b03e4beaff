/*
 * Registers two components without logic of their own: RectTransform::screenRect finds them on its
 * object and applies them while enabled.
 */
#include "host/ui/screen_fit.h"

#include "host/meta/class_registry.h"

namespace host {

HOST_COMPONENT(PortraitPlace)
HOST_COMPONENT(BelowBanner)

void PortraitPlace::describe(ClassBuilder& c) {
    c.field<&PortraitPlace::anchor>("anchor");
    c.field<&PortraitPlace::position>("position");
    c.field<&PortraitPlace::size>("size");
}

void BelowBanner::describe(ClassBuilder&) {}

} // namespace host
