#pragma once

#include "host/math/quaternion.h"
#include "host/math/vector3.h"

#include <algorithm>
#include <cmath>

namespace host {

/// A box in the world: a mesh's bounds about its origin (`halfExtents`, in the mesh's own units) placed by
/// an object's position, rotation and scale.
struct PlacedBox {
    Vector3 centre;
    Quaternion rotation;
    Vector3 scale;
    Vector3 halfExtents;
};

/// Whether a point light of `range` at `light` can add anything to a surface inside `box`. The lit shader's
/// falloff, (1 - distance / range) squared, is zero from the range on, and the shader's distance is within a
/// few parts in a million of the true one: beyond the range and a margin well above that error (and above
/// the box's own rounding) the light's contribution there is exactly zero, so leaving it out changes no
/// pixel. A box rather than a sphere: a wall or a floor is long and thin, and its sphere would reach lights
/// that its faces do not.
[[nodiscard]] inline bool pointLightReaches(Vector3 light, float range, const PlacedBox& box) {
    const Vector3 local = box.rotation.inverse() * (light - box.centre);
    const auto outside = [](float p, float scale, float half) {
        return std::max(std::abs(p) - std::abs(scale) * half, 0.0f);
    };
    const Vector3 gap{outside(local.x, box.scale.x, box.halfExtents.x),
                      outside(local.y, box.scale.y, box.halfExtents.y),
                      outside(local.z, box.scale.z, box.halfExtents.z)};
    const float reach = range * 1.001f + 0.001f;
    return gap.sqrMagnitude() < reach * reach;
}

} // namespace host
