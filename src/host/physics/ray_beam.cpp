/*
 * Casts one ray on activation and again each frame, then turns the world-space distance it gives
 * into local positions and y scales for the linked objects.
 */
#include "host/physics/ray_beam.h"

#include "host/meta/class_registry.h"
#include "host/physics/physics_world.h"
#include "host/scene/world_api.h"

#include <algorithm>

namespace host {

HOST_COMPONENT(RayBeam)

void RayBeam::describe(ClassBuilder& c) {
    c.field<&RayBeam::maxLength>("maxLength");
    c.field<&RayBeam::unitLength>("unitLength");
    c.field<&RayBeam::stretch>("stretch");
    c.field<&RayBeam::end>("end");
    c.privateField<&RayBeam::length>("length");
}

void RayBeam::onActivate() {
    fit();
}

void RayBeam::onFrame() {
    fit();
}

void RayBeam::fit() {
    // A negative maxLength counts as zero, so the beam collapses to its origin unless the ray
    // reports a hit.
    const float reach = std::max(maxLength, 0.0f);
    RaycastHit hit;
    const Transform& self = transform();
    length = world().physics().raycast(self.position(), -self.up(), hit, reach) ? hit.distance : reach;
    // Children are placed in the beam's own space, where it runs down -y from the origin.
    const float scale = std::max(self.localScale().y, 1e-6f);
    // With length 8 and a y scale of 2, local is 4: a part with unitLength 2 gets y scale 2 and
    // sits at -2, the tip at -4.
    const float local = length / scale;
    for (const Ref<SceneObject>& r : stretch)
        if (SceneObject* part = r.get()) {
            Transform& t = part->transform();
            const Vector3 s = t.localScale();
            // A unitLength of zero or less leaves the part's y scale alone, avoiding the division.
            t.setLocalScale({s.x, unitLength > 0 ? local / unitLength : s.y, s.z});
            const Vector3 p = t.localPosition();
            t.setLocalPosition({p.x, -local / 2, p.z});
        }
    if (SceneObject* tip = end.get()) {
        const Vector3 p = tip->transform().localPosition();
        tip->transform().setLocalPosition({p.x, -local, p.z});
    }
}

} // namespace host
