/*
 * Activation starts a routine that waits out kQuitDelay and then asks the application to quit, so
 * the activating call itself does not block.
 */
#include "consent_ads/quit_manager.h"

#include "host/meta/class_registry.h"
#include "host/platform/platform.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(QuitManager)

namespace {
constexpr double kQuitDelay = 2.5;
}

void QuitManager::describe(host::ClassBuilder& c) {
    c.routine<&QuitManager::C1>("C1");
}

void QuitManager::onActivate() {
    startRoutine(C1());
}

host::Routine QuitManager::C1() {
    co_await host::wait(kQuitDelay);
    world().platform().app.quit();
}
