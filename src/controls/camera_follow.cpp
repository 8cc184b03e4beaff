/*
 * Moves the object by a fixed share of the remaining distance in each physics step, so the
 * approach slows as it nears its goal.
 */
#include "controls/camera_follow.h"

#include "host/math/mathf.h"
#include "host/meta/class_registry.h"

HOST_COMPONENT(CameraFollow)

namespace {
constexpr float kCloseIn = 0.1f; // share of the remaining distance per physics step
} // namespace

void CameraFollow::describe(host::ClassBuilder& c) {
    c.field<&CameraFollow::target>("target");
    c.field<&CameraFollow::ZOffset>("ZOffset");
}

void CameraFollow::onPhysicsStep() {
    const host::SceneObject* followed = target.get();
    if (!followed) return;
    const host::Vector3 at = followed->transform().position();
    const host::Vector3 here = transform().position();
    // Using the object's own y keeps its height. From x 0 toward a resting goal at 10, two steps
    // reach 1 and then 1.9.
    const host::Vector3 point{at.x, here.y, at.z + ZOffset};
    transform().setPosition(here + (point - here) * host::clamp01(kCloseIn));
}
