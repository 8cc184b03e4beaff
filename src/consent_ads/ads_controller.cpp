/*
 * Passes button presses on to the registered GoogleAdMobController. The forwarding operations go
 * through onController, which looks the controller up at the moment of the call and runs the
 * chosen member function on it inside runAs, so this component keeps no pointer between presses.
 */
#include "consent_ads/ads_controller.h"

#include "consent_ads/google_admob_controller.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(AdsController)

void AdsController::describe(host::ClassBuilder& c) {
    c.operation<&AdsController::CallInter>("CallInter");
    c.operation<&AdsController::CallRewarded>("CallRewarded");
    c.operation<&AdsController::CallRewardeInter>("CallRewardeInter");
    c.operation<&AdsController::ShowBanner>("ShowBanner");
    c.operation<&AdsController::HideBanner>("HideBanner");
}

namespace {
/// Runs `op` on the registered controller, as a handler of it; nothing when there is none.
void onController(const host::WorldApi& world, void (GoogleAdMobController::*op)()) {
    GoogleAdMobController* ads = GoogleAdMobController::THIS(world);
    if (!ads) return;
    ads->world().runAs(*ads, [&] { (ads->*op)(); });
}
} // namespace

void AdsController::CallInter() {
    onController(world(), &GoogleAdMobController::ShowInterstitialAd);
}

void AdsController::CallRewarded() {
    // ShowRewardedAd is overloaded; the cast picks the form without callbacks, since onController
    // takes only member functions without parameters.
    onController(world(),
                 static_cast<void (GoogleAdMobController::*)()>(&GoogleAdMobController::ShowRewardedAd));
}

void AdsController::CallRewardeInter() {
    // This shows the secondary interstitial's slot, not one of the two rewarded slots.
    onController(world(), &GoogleAdMobController::ShowRewardedInterstitialAd);
}

void AdsController::ShowBanner() {}

void AdsController::HideBanner() {
    onController(world(), &GoogleAdMobController::HideBanner);
}
