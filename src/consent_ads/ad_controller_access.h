#pragma once

#include "consent_ads/google_admob_controller.h"
#include "host/scene/world_api.h"

#include <utility>

namespace consent_ads {

/// Runs `request` on the world's registered advertising controller (GoogleAdMobController::THIS); skipped
/// when there is none. A fault inside is reported against the controller and does not end the requester's
/// handler, so a restart always reaches its scene load.
template <class F> void withAdController(const host::WorldApi& world, F&& request) {
    GoogleAdMobController* controller = GoogleAdMobController::THIS(world);
    if (!controller) return;
    controller->world().runAs(*controller, [&] { std::forward<F>(request)(*controller); });
}

} // namespace consent_ads
