/*
 * Clamps its object's position to a box each frame, axis by axis, and writes it back only when an
 * axis changed.
 */
#include "host/scene/keep_inside.h"

#include "host/meta/class_registry.h"
#include "host/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace host {

HOST_COMPONENT(KeepInside)

void KeepInside::describe(ClassBuilder& c) {
    c.field<&KeepInside::center>("center");
    c.field<&KeepInside::size>("size");
}

void KeepInside::onFrame() {
    Transform& t = transform();
    const Vector3 p = t.position();
    const auto held = [](float v, float middle, float extent) {
        // std::clamp needs ordered bounds, so a negative extent counts as positive: middle 1,
        // extent -4 gives -1 to 3.
        const float half = std::abs(extent) / 2;
        return std::clamp(v, middle - half, middle + half);
    };
    const Vector3 inside{held(p.x, center.x, size.x), held(p.y, center.y, size.y),
                         held(p.z, center.z, size.z)};
    if (inside.x != p.x || inside.y != p.y || inside.z != p.z) t.setPosition(inside);
}

} // namespace host
