/*
 * Works out an element's rectangle in screen pixels, with y down, from its anchor, position and
 * size.
 */
#include "host/ui/rect_transform.h"

#include "host/meta/class_registry.h"
#include "host/scene/world.h"
#include "host/ui/ui_system.h"

namespace host {

HOST_COMPONENT(RectTransform)

void RectTransform::describe(ClassBuilder& c) {
    c.field<&RectTransform::anchor>("anchor");
    c.field<&RectTransform::position>("position");
    c.field<&RectTransform::size>("size");
}

ScreenRect RectTransform::screenRect() const {
    const float scale = world().ui().scale();
    ScreenRect parent{0, 0, float(world().screenWidth()), float(world().screenHeight())};
    // The nearest ancestor with a RectTransform is the parent, and its own call resolves those
    // above it; without one, the whole screen serves.
    for (SceneObject* p = object().transform().parent(); p; p = p->transform().parent())
        if (const auto* rect = p->findComponent<RectTransform>()) {
            parent = rect->screenRect();
            break;
        }
    const float anchorX = parent.x + anchor.x * parent.width;
    // anchor.y counts from the bottom: in a parent 400 high at y 0, 0.25 lands at 300.
    const float anchorY = parent.y + (1 - anchor.y) * parent.height;
    const float centerX = anchorX + position.x * scale;
    const float centerY = anchorY - position.y * scale;
    const float w = size.x * scale, h = size.y * scale;
    return {centerX - w / 2, centerY - h / 2, w, h};
}

} // namespace host
