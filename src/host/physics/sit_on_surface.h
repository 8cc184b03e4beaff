#pragma once

#include "host/scene/component.h"

namespace host {

/// Sets its object on the surface its origin was put on, when it becomes active: short rays toward the
/// origin from `probe` units above it, then beside it (along x and z) and below it find the surface that
/// runs through the origin, and the object is turned so that its own up is that surface's normal, its
/// origin on the surface. So a charge planted on a floor stands on it, and one planted on the side of a
/// barrel or a wall sticks to that side instead of sinking into it. Nothing found: it stays as it is.
class SitOnSurface : public Component {
  public:
    float probe = 0.3f;

    void onActivate() override;
    static void describe(ClassBuilder& c);
};

} // namespace host
