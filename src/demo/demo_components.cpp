/*
 * Drops boxes and spins an object for the demo. A spawn derives position and yaw from the running
 * count, copies the template there, then plays the clip and updates the counter text; the spinner
 * turns by frame time.
 */
#include "demo/demo_components.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

namespace demo {

void BoxSpawner::describe(host::ClassBuilder& c) {
    c.field<&BoxSpawner::boxTemplate>("boxTemplate");
    c.field<&BoxSpawner::spawnPoint>("spawnPoint");
    c.field<&BoxSpawner::dropClip>("dropClip");
    c.field<&BoxSpawner::audioSource>("audioSource");
    c.field<&BoxSpawner::counter>("counter");
    c.privateField<&BoxSpawner::spawned_>("spawned");
    c.operation<&BoxSpawner::Spawn>("Spawn");
}

void BoxSpawner::Spawn() {
    // Successive drops land side by side rather than on one spot.
    const float offset = float(spawned_ % 5) - 2.0f;
    // The two remainders repeat together after 15 drops. With spawned_ at 7, offset is 0 and the z
    // step 0.5, so the box starts half a unit along z from spawnPoint.
    const host::Vector3 at = spawnPoint + host::Vector3{offset * 0.6f, 0, float(spawned_ % 3) * 0.5f};
    world()
        .copy(*boxTemplate, at, host::Quaternion::fromEuler(0, float(spawned_) * 17.0f, 0))
        .setActive(true);
    ++spawned_;
    audioSource->PlayOneShot(dropClip);
    counter->text = "Boxes dropped: " + std::to_string(spawned_);
}

void Spinner::describe(host::ClassBuilder& c) {
    c.field<&Spinner::degreesPerSecond>("degreesPerSecond");
    c.operation<&Spinner::SetSpeed>("SetSpeed");
}

void Spinner::onFrame() {
    // Scaling by frame time keeps the speed independent of frame rate: 45 degrees a second over
    // 0.02 s is 0.9 degrees.
    transform().rotate({0, degreesPerSecond * world().time().deltaTime(), 0}, host::Space::World);
}

} // namespace demo

using demo::BoxSpawner;
using demo::Spinner;
HOST_COMPONENT(BoxSpawner)
HOST_COMPONENT(Spinner)
