// The two attack buttons behind an advertisement break: the UFO button (advertised on its first press in
// each load of the scene) and the black-hole button (advertised on every press). Each break shows the
// countdown overlay, asks for the secondary interstitial if its slot is empty, waits 3 s of game time and
// shows an interstitial; the attack is armed whether or not one was shown.

#include "attacks/mouse_position.h"
#include "consent_ads/ad_controller_access.h"
#include "game_flow/game_manager.h"
#include "game_flow/sound_manager.h"

namespace {
constexpr double kAdvertisementWait = 3;
constexpr double kBlackHoleArmDelay = 1.3;

void askForSecondaryInterstitialIfEmpty(const host::WorldApi& world) {
    consent_ads::withAdController(world, [](GoogleAdMobController& ads) {
        if (!ads.rinterstitialAd) ads.RequestAndLoadRInterstitialAd();
    });
}
} // namespace

void GameManager::Category2Attack4() {
    if (i != 0) {
        CallAttack();
        SoundManager::request(world(), &SoundManager::Click);
        return;
    }
    adsCountdown->setActive(true);
    askForSecondaryInterstitialIfEmpty(world());
    startRoutine(CCC1());
    ++i;
    SoundManager::request(world(), &SoundManager::Click);
}

void GameManager::Category3Attack3() {
    adsCountdown->setActive(true);
    askForSecondaryInterstitialIfEmpty(world());
    startRoutine(CC1());
    SoundManager::request(world(), &SoundManager::Click);
}

void GameManager::advertisementBreak() {
    consent_ads::withAdController(world(), [](GoogleAdMobController& ads) {
        if (ads.rinterstitialAd)
            ads.ShowRInterstitialAd();
        else
            ads.ShowR2InterstitialAd();
    });
}

host::Routine GameManager::CCC1() {
    co_await host::wait(kAdvertisementWait);
    advertisementBreak();
    CallAttack();
}

host::Routine GameManager::CC1() {
    co_await host::wait(kAdvertisementWait);
    advertisementBreak();
    GiveReward3();
}

void GameManager::GiveReward3() {
    startRoutine(CallDelayedAttack2());
}

host::Routine GameManager::CallDelayedAttack2() {
    co_await host::wait(kBlackHoleArmDelay);
    mousePosition->setActive(true);
    MousePosition->Attack13Selected();
}
