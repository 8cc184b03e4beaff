#pragma once

#include "host/math/vector2.h"
#include "host/scene/component.h"

namespace host {

/// Where a widget goes on a screen taller than it is wide, in place of its RectTransform's anchor,
/// position and size: a phone held upright has room above the bottom panels and none beside them, so a
/// control that sits beside them in landscape moves above them in portrait.
class PortraitPlace : public Component {
  public:
    Vector2 anchor{0.5f, 0.5f};
    Vector2 position;
    Vector2 size{100, 100};
    static void describe(ClassBuilder& c);
};

/// Moves its widget (and everything placed inside it) down by the banner's height while a banner
/// advertisement is on screen, so that the banner, which sits along the top edge, covers none of it.
class BelowBanner : public Component {
  public:
    static void describe(ClassBuilder& c);
};

} // namespace host
