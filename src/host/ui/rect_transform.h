#pragma once

#include "host/math/vector2.h"
#include "host/scene/component.h"

namespace host {

/// A rectangle on the screen in pixels, from the top-left corner, y down.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    [[nodiscard]] bool contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    [[nodiscard]] Vector2 center() const { return {x + width / 2, y + height / 2}; }
};

/// A widget's place: its centre sits at `position` interface units from the anchor point, a fraction of
/// the parent widget's rectangle (or the screen's) with (0, 0) at the bottom-left and y up. A PortraitPlace
/// beside it places it on upright screens instead, and a BelowBanner moves it clear of a banner.
class RectTransform : public Component {
  public:
    Vector2 anchor{0.5f, 0.5f};
    Vector2 position;
    Vector2 size{100, 100};

    /// Where it is on the screen now.
    [[nodiscard]] ScreenRect screenRect() const;
    static void describe(ClassBuilder& c);
};

} // namespace host
