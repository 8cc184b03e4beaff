/*
 * Polls the physics gravity and drives the labels from it, so code that changes gravity need not
 * notify anyone.
 */
#include "game_flow/gravity_label.h"

#include "host/meta/class_registry.h"
#include "host/physics/physics_world.h"
#include "host/scene/world_api.h"

#include <cmath>

HOST_COMPONENT(GravityLabel)

void GravityLabel::describe(host::ClassBuilder& c) {
    c.field<&GravityLabel::gravities>("gravities");
    c.field<&GravityLabel::labels>("labels");
    c.field<&GravityLabel::otherLabel>("otherLabel");
}

namespace {
bool near(host::Vector3 a, host::Vector3 b) {
    // Allowed per axis: -25.0005 still matches -25, -25.01 does not.
    constexpr float kTolerance = 1e-3f;
    return std::abs(a.x - b.x) <= kTolerance && std::abs(a.y - b.y) <= kTolerance &&
           std::abs(a.z - b.z) <= kTolerance;
}

void show(const host::Ref<host::SceneObject>& label, bool on) {
    // Skips empty references, and calls setActive only on a change.
    if (host::SceneObject* o = label.get(); o && o->activeSelf() != on) o->setActive(on);
}
} // namespace

void GravityLabel::onFrame() {
    const host::Vector3 gravity = world().physics().gravity();
    bool matched = false;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        // The first match wins over duplicates; a label without a gravity stays hidden.
        const bool on = !matched && k < gravities.size() && near(gravity, gravities[k]);
        matched = matched || on;
        show(labels[k], on);
    }
    show(otherLabel, !matched);
}
