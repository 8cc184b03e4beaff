/*
 * Drops copies of `bomb` at this object's position through a routine that schedules its own next
 * run. The first matching trigger entry starts the chain and `oneTimeUsage` blocks later ones; `i`
 * counts the drops and ends the chain.
 */
#include "reactions/on_trigger_instantiate_bombs.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnTriggerInstantiateBombs)

namespace {
constexpr double kDropAfter = 0.5;
constexpr double kNextRunAfter = 0.2;
constexpr int kLastDrop = 3; // drops happen while the count is at most this: four in all
} // namespace

void OnTriggerInstantiateBombs::describe(host::ClassBuilder& c) {
    using O = OnTriggerInstantiateBombs;
    c.privateField<&O::oneTimeUsage>("oneTimeUsage");
    c.field<&O::bomb>("bomb");
    c.privateField<&O::i>("i");
    c.routine<&O::CallInvokeFunction>("CallInvokeFunction");
}

void OnTriggerInstantiateBombs::onTriggerEntry(const host::Contact& other) {
    if (other.tag != "planeDetector" || oneTimeUsage) return;
    startRoutine(CallInvokeFunction());
    oneTimeUsage = true;
}

host::Routine OnTriggerInstantiateBombs::CallInvokeFunction() {
    // Every run waits first, so drops come 0.5, 1.2, 1.9 and 2.6 s after the entry, with `i` at 0
    // to 3. A fifth run finds 4 and returns without scheduling another.
    co_await host::wait(kDropAfter);
    if (i > kLastDrop) co_return;
    const host::SceneObject& dropped = *bomb;
    world().copy(dropped, transform().position(), dropped.transform().rotation());
    callLater<&OnTriggerInstantiateBombs::CallInvokeFunction>(kNextRunAfter);
    ++i;
}
