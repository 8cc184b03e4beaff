/*
 * Turns a widget's anchor, position and size into a pixel rectangle on the screen. The result is
 * computed afresh on each call by walking up to the nearest ancestor with a RectTransform, which
 * does the same in turn, so moving a parent moves what lies inside it.
 */
#include "host/ui/rect_transform.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"
#include "host/ui/ad_layout.h"
#include "host/ui/screen_fit.h"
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
    // Ancestors without a RectTransform are passed over; if none has one, the screen itself serves
    // as the parent.
    for (SceneObject* p = object().transform().parent(); p; p = p->transform().parent())
        if (const auto* rect = p->findComponent<RectTransform>()) {
            parent = rect->screenRect();
            break;
        }
    Vector2 a = anchor, p = position, s = size;
    // A square screen counts as landscape. The three portrait values replace the widget's own
    // together, never singly.
    if (world().screenHeight() > world().screenWidth())
        if (const auto* portrait = object().findComponent<PortraitPlace>(); portrait && portrait->enabled()) {
            a = portrait->anchor;
            p = portrait->position;
            s = portrait->size;
        }
    const float anchorX = parent.x + a.x * parent.width;
    // Anchors and positions run upward, pixels downward, hence 1 - a.y and the minus below. On a
    // 1920 x 1080 screen at scale 1, anchor (0.5, 0), position (0, 100) and size 200 x 80 give a
    // centre of (960, 980) and a corner of (860, 940).
    const float anchorY = parent.y + (1 - a.y) * parent.height;
    const float centerX = anchorX + p.x * scale;
    float centerY = anchorY - p.y * scale;
    // The parent's rectangle already includes its own shift, so a BelowBanner on both parent and
    // child moves the child twice.
    if (const auto* below = object().findComponent<BelowBanner>(); below && below->enabled())
        centerY += bannerHeight(world());
    const float w = s.x * scale, h = s.y * scale;
    return {centerX - w / 2, centerY - h / 2, w, h};
}

} // namespace host
