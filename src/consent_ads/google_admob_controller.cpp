#include "consent_ads/google_admob_controller.h"

#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/scene/world.h"

HOST_COMPONENT(GoogleAdMobController)

void GoogleAdMobController::describe(host::ClassBuilder& c) {
    using G = GoogleAdMobController;
    c.field<&G::BannerID>("BannerID");
    c.field<&G::InterstialID>("InterstialID");
    c.field<&G::InterstialD2ID>("InterstialD2ID");
    c.field<&G::IntH>("IntH");
    c.field<&G::IntH2>("IntH2");
    c.field<&G::rewadedVideoID>("rewadedVideoID");
    c.field<&G::rewardedvideoHID>("rewardedvideoHID");
    c.field<&G::OpenAppID>("OpenAppID");
    c.field<&G::rewardedAd>("rewardedAd");
    c.field<&G::rewardedAD_Secondary>("rewardedAD_Secondary");
    c.privateField<&G::APPOPEN_TIMEOUT>("APPOPEN_TIMEOUT");
    c.privateField<&G::appOpenExpireTime>("appOpenExpireTime");
    c.privateField<&G::appOpenAd>("appOpenAd");
    c.field<&G::bannerView>("bannerView");
    c.field<&G::interstitialAd>("interstitialAd");
    c.field<&G::interstitialD2Ad>("interstitialD2Ad");
    c.field<&G::rinterstitialAd>("rinterstitialAd");
    c.field<&G::r2interstitialAd>("r2interstitialAd");
    c.privateField<&G::deltaTime>("deltaTime");
    c.privateField<&G::isShowingAppOpenAd>("isShowingAppOpenAd");
    c.field<&G::showFpsMeter>("showFpsMeter");
    c.field<&G::statusText>("statusText");
    c.privateField<&G::rewardedAdComplete>("rewardedAdComplete");
    c.privateField<&G::secondaryRewardCompleted>("secondaryRewardCompleted");

    c.operation<&G::RequestBannerAd>("RequestBannerAd");
    c.operation<&G::RequestAndLoadInterstitialAd>("RequestAndLoadInterstitialAd");
    c.operation<&G::RequestAndLoadD2InterstitialAd>("RequestAndLoadD2InterstitialAd");
    c.operation<&G::RequestAndLoadRInterstitialAd>("RequestAndLoadRInterstitialAd");
    c.operation<&G::RequestAndLoadR2InterstitialAd>("RequestAndLoadR2InterstitialAd");
    c.operation<&G::RequestAndLoadRewardedAd>("RequestAndLoadRewardedAd");
    c.operation<&G::RequestAndLoadRewardedAd_Secondary>("RequestAndLoadRewardedAd_Secondary");
    c.operation<&G::ShowInterstitialAd>("ShowInterstitialAd");
    c.operation<&G::ShowD2InterstitialAd>("ShowD2InterstitialAd");
    c.operation<&G::ShowRInterstitialAd>("ShowRInterstitialAd");
    c.operation<&G::ShowR2InterstitialAd>("ShowR2InterstitialAd");
    c.operation<&G::ShowRewardedInterstitialAd>("ShowRewardedInterstitialAd");
    c.operation<static_cast<void (G::*)()>(&G::ShowRewardedAd)>("ShowRewardedAd");
    c.operation<&G::ShowBanner>("ShowBanner");
    c.operation<&G::HideBanner>("HideBanner");
    c.operation<&G::DestroyBannerAd>("DestroyBannerAd");
    c.operation<&G::DestroyInterstitialAd>("DestroyInterstitialAd");
    c.operation<&G::DestroyD2InterstitialAd>("DestroyD2InterstitialAd");
    c.operation<&G::DestroyRInterstitialAd>("DestroyRInterstitialAd");
    c.operation<&G::DestroyR2InterstitialAd>("DestroyR2InterstitialAd");
    c.operation<&G::RequestCallAfterDelay>("RequestCallAfterDelay");
    c.operation<&G::OpenAdInspector>("OpenAdInspector");
    c.operation<&G::RequestAndLoadAppOpenAd>("RequestAndLoadAppOpenAd");
    c.operation<&G::ShowAppOpenAd>("ShowAppOpenAd");
}

GoogleAdMobController::GoogleAdMobController() : APPOPEN_TIMEOUT{4 * 60 * 60}, showFpsMeter(true) {}

// A copy carries the configuration, never the advertisements of the original's slots.
GoogleAdMobController::GoogleAdMobController(const GoogleAdMobController& other)
    : host::Component(other), BannerID(other.BannerID), InterstialID(other.InterstialID),
      InterstialD2ID(other.InterstialD2ID), IntH(other.IntH), IntH2(other.IntH2),
      rewadedVideoID(other.rewadedVideoID), rewardedvideoHID(other.rewardedvideoHID),
      OpenAppID(other.OpenAppID), APPOPEN_TIMEOUT(other.APPOPEN_TIMEOUT), showFpsMeter(other.showFpsMeter),
      statusText(other.statusText) {}

GoogleAdMobController::~GoogleAdMobController() {
    if (THIS.isSet() && THIS.id() == handleId()) THIS.reset();
}

void GoogleAdMobController::onStart() {}
void GoogleAdMobController::onDestroy() {}
void GoogleAdMobController::HandleInitCompleteAction(const host::InitializationStatus&) {}
host::AdRequest GoogleAdMobController::CreateAdRequest() const {
    return {};
}
void GoogleAdMobController::RequestBannerAd() {}
void GoogleAdMobController::RequestAndLoadInterstitialAd() {}
void GoogleAdMobController::RequestAndLoadD2InterstitialAd() {}
void GoogleAdMobController::RequestAndLoadRInterstitialAd() {}
void GoogleAdMobController::RequestAndLoadR2InterstitialAd() {}
void GoogleAdMobController::RequestAndLoadRewardedAd() {}
void GoogleAdMobController::RequestAndLoadRewardedAd_Secondary() {}
void GoogleAdMobController::ShowInterstitialAd() {}
void GoogleAdMobController::ShowD2InterstitialAd() {}
void GoogleAdMobController::ShowRInterstitialAd() {}
void GoogleAdMobController::ShowR2InterstitialAd() {}
void GoogleAdMobController::ShowRewardedInterstitialAd() {}
void GoogleAdMobController::ShowRewardedAd() {}
void GoogleAdMobController::ShowRewardedAd(Callback, Callback) {}
void GoogleAdMobController::showSecondaryRewardedAD(Callback, Callback) {}
void GoogleAdMobController::ShowBanner() {}
void GoogleAdMobController::HideBanner() {}
void GoogleAdMobController::DestroyBannerAd() {}
void GoogleAdMobController::DestroyInterstitialAd() {}
void GoogleAdMobController::DestroyD2InterstitialAd() {}
void GoogleAdMobController::DestroyRInterstitialAd() {}
void GoogleAdMobController::DestroyR2InterstitialAd() {}
void GoogleAdMobController::RequestCallAfterDelay() {}
void GoogleAdMobController::OpenAdInspector() {}
void GoogleAdMobController::PrintStatus(const std::string& message) const {
    world().log().write(message);
}
void GoogleAdMobController::OnAppStateChanged(host::AppState) {}
bool GoogleAdMobController::IsAppOpenAdAvailable() const {
    return false;
}
void GoogleAdMobController::RequestAndLoadAppOpenAd() {}
void GoogleAdMobController::ShowAppOpenAd() {}
void GoogleAdMobController::OnAppOpenAdLoad(AdSlot, std::optional<host::AdError>) {}
