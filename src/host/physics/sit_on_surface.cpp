/*
 * On activation, casts up to six short rays back toward the object's origin; the first hit that
 * lies close enough to that origin sets the object's rotation and position.
 */
#include "host/physics/sit_on_surface.h"

#include "host/math/quaternion.h"
#include "host/meta/class_registry.h"
#include "host/physics/physics_world.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

#include <array>
#include <cmath>

namespace host {

HOST_COMPONENT(SitOnSurface)

void SitOnSurface::describe(ClassBuilder& c) {
    c.field<&SitOnSurface::probe>("probe");
}

void SitOnSurface::onActivate() {
    // Written as a negation so that a NaN probe is turned away too.
    if (!(probe > 0)) return;
    Transform& self = transform();
    const Vector3 origin = self.position();
    // Floors and tops first: a tap on a surface is most often one looked down on.
    constexpr std::array<Vector3, 6> sides = {Vector3{0, 1, 0}, Vector3{1, 0, 0},  Vector3{-1, 0, 0},
                                              Vector3{0, 0, 1}, Vector3{0, 0, -1}, Vector3{0, -1, 0}};
    // With probe 0.3 this is 0.025, so a hit counts only between 0.275 and 0.325 along a ray that
    // may run to 0.6.
    const float tolerance = 0.05f * probe + 0.01f;
    PhysicsWorld& physics = world().physics();
    for (const Vector3& side : sides) {
        RaycastHit hit;
        if (!physics.raycast(origin + side * probe, -side, hit, 2 * probe)) continue;
        if (std::abs(hit.distance - probe) > tolerance || dot(hit.normal, side) <= 0) continue;
        const Vector3 normal = hit.normal.normalized();
        self.setRotation(Quaternion::fromToRotation(self.up(), normal) * self.rotation());
        self.setPosition(hit.point);
        return;
    }
}

} // namespace host
