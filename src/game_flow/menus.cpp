// GameManager's menu operations: main menu and gameplay interface, the category and gravity panels, the
// sound switch, pause and slow motion, leaving the game, and the three restarts.

#include "consent_ads/ad_controller_access.h"
#include "consent_ads/google_admob_controller.h"
#include "game_flow/game_manager.h"
#include "game_flow/sound_manager.h"
#include "host/ads/ad_network.h"
#include "host/audio/audio_system.h"
#include "host/data/scene_manager.h"
#include "host/platform/log.h"
#include "host/prefs/preferences.h"
#include "host/scene/world_api.h"

#include "host/ui/ui_system.h"
#include "host/ui/widgets.h"
#include <memory>

#include <string>

namespace {
constexpr const char* kGameplayScene = "Gameplay";
constexpr const char* kQuitScene = "Quit";
// At this scale one real second advances scaled game time by 0.15 seconds.
constexpr float kSlowMotion = 0.15f;

void click(const host::WorldApi& world) {
    SoundManager::request(world, &SoundManager::Click);
}
} // namespace

void GameManager::StartGameplay() {
    consent_ads::withAdController(world(), [](GoogleAdMobController& ads) {
        if (ads.bannerView) ads.HideBanner();
    });
    click(world());
    mainmenuUi->setActive(false);
    gameplayUi->setActive(true);
}

void GameManager::BackToMainmenu() {
    click(world());
    gameplayUi->setActive(false);
    mainmenuUi->setActive(true);
}

void GameManager::SelectBtnPanel(int num) {
    click(world());
    for (const auto& panel : btnPanel)
        panel->setActive(false);
    threeBtnPanel->setActive(false);
    // Panels count from 1; the number comes from scene data or a script, so it is checked before any
    // arithmetic on it.
    if (num < 1 || static_cast<std::size_t>(num) > btnPanel.size()) {
        world().log().write("GameManager.SelectBtnPanel: panel " + std::to_string(num) +
                            " is not an entry of btnPanel (size " + std::to_string(btnPanel.size()) + ")");
        return;
    }
    btnPanel[static_cast<std::size_t>(num) - 1]->setActive(true);
}

void GameManager::ShowBtnPanel() {
    click(world());
    threeBtnPanel->setActive(true);
}

void GameManager::ShowUpperPanel() {
    click(world());
    upperPanelActive = true;
    upperPanel->setActive(true);
}

void GameManager::EnableAllGameplayBtns() {
    click(world());
    restartBtn->setActive(true);
    eyeIcon->setActive(false);
}

void GameManager::DisableAllGameplayBtns() {
    click(world());
    restartBtn->setActive(false);
    eyeIcon->setActive(true);
}

void GameManager::SoundOn() {
    click(world());
    world().prefs().setInt("SoundOff", 0);
    CheckSound();
}

void GameManager::SoundOff() {
    click(world()); // while the volume is still up
    world().prefs().setInt("SoundOff", 1);
    CheckSound();
}

void GameManager::ExitGame() {
    click(world());
    world().scenes().load(kQuitScene);
}

// ---- restarts --------------------------------------------------------------------------------------------
// Volume and time scale first (a restart from the pause menu starts silent and frozen), then the
// preferences that the next start-up reads, and the load last.

void GameManager::SelectLevelRestartGame(int num) {
    world().audio().setVolume(1);
    world().time().setTimeScale(1);
    // The next onStart reads both values: "MyLevel" picks the environment, and "DirectPlay" skips
    // the main menu.
    world().prefs().setInt("MyLevel", num);
    world().prefs().setInt("DirectPlay", 1);
    reloadGameplay();
}

void GameManager::RestartSameLevel() {
    world().audio().setVolume(1);
    world().time().setTimeScale(1);
    // "MyLevel" is left untouched, so the next start-up finds the same environment.
    world().prefs().setInt("DirectPlay", 1);
    reloadGameplay();
}

// Writes no preference. onStart cleared "DirectPlay" when this scene began, so the reloaded scene
// stays on its main menu.
void GameManager::RestartGame() {
    world().audio().setVolume(1);
    world().time().setTimeScale(1);
    reloadGameplay();
}

void GameManager::reloadGameplay() {
    click(world());
    loading->setActive(true);
    requestInterstitial();
    world().scenes().load(kGameplayScene);
}

void GameManager::requestInterstitial() {
    consent_ads::withAdController(world(), [](GoogleAdMobController& ads) {
        if (ads.interstitialAd)
            ads.ShowInterstitialAd();
        else
            ads.ShowD2InterstitialAd();
    });
}

// ---- pause and slow motion -------------------------------------------------------------------------------

void GameManager::GamePaused() {
    world().audio().setVolume(0);
    world().time().setTimeScale(0);
    pauseMenu->setActive(true);
}

void GameManager::ResumeGame() {
    world().audio().setVolume(1);
    world().time().setTimeScale(1);
    pauseMenu->setActive(false);
    requestInterstitial();
}

void GameManager::TimerIcon() {
    // The old value picks the scale, so it is kept before the flip. From true, a press gives 0.15
    // and leaves false; the next press gives 1 and leaves true.
    const bool wasNormal = normalTime;
    normalTime = !wasNormal;
    world().time().setTimeScale(wasNormal ? kSlowMotion : 1.0f);
}

// ---- the attack that a reward unlocks ---------------------------------------------------------------------

void GameManager::ShorRewardAttack5Btn() {}

namespace {
constexpr const char* kLoadingAdvertisement = "Loading the advertisement\xE2\x80\xA6";
constexpr const char* kNoAdvertisement = "No advertisement came. Try again in a moment.";
/// How long a press waits for its advertisement to load, and how long the notice then says none came.
constexpr float kRewardedAdWait = 8, kNoAdvertisementShown = 2.5f, kRewardedAdPoll = 0.1f;

bool loaded(const std::shared_ptr<host::Ad>& slot) {
    return slot && slot->isLoaded();
}

/// Whether either rewarded slot holds an advertisement to show: the secondary slot stands in when the
/// primary one has none.
bool rewardedAdReady(const host::WorldApi& world) {
    const GoogleAdMobController* ads = GoogleAdMobController::THIS(world);
    return ads && (loaded(ads->rewardedAd) || loaded(ads->rewardedAD_Secondary));
}
} // namespace

void GameManager::WatchAdForAttack5() {
    click(world());
    if (waitingForRewardedAd_) return; // the advertisement this press asked for is on its way
    if (rewardedAdReady(world()) || !GoogleAdMobController::THIS(world())) {
        showRewardedAd();
        return;
    }
    showRewardedAd(); // asks for one (and logs that none is ready)
    setAdNotice(true, kLoadingAdvertisement);
    startRoutine("WaitForRewardedAd");
}

host::Routine GameManager::WaitForRewardedAd() {
    waitingForRewardedAd_ = true;
    for (float waited = 0; waited < kRewardedAdWait && !rewardedAdReady(world()); waited += kRewardedAdPoll)
        co_await host::wait(kRewardedAdPoll);
    waitingForRewardedAd_ = false;
    if (rewardedAdReady(world())) {
        setAdNotice(false);
        showRewardedAd();
        co_return;
    }
    setAdNotice(true, kNoAdvertisement);
    co_await host::wait(kNoAdvertisementShown);
    setAdNotice(false);
}

void GameManager::setAdNotice(bool shown, const char* text) {
    host::SceneObject* notice = adLoadingNotice.get();
    if (!notice) return;
    if (auto* line = notice->findComponent<host::Text>(); line && text) line->text = text;
    notice->setActive(shown);
}

void GameManager::showRewardedAd() {
    // The reward may come after this scene is gone; the handle then reads as empty and nothing happens.
    const host::Ref<GameManager> self(this);
    consent_ads::withAdController(world(), [&self](GoogleAdMobController& ads) {
        const host::Ref<GoogleAdMobController> controller(&ads);
        auto reward = [self] {
            GameManager* manager = self.get();
            if (!manager) return;
            manager->world().runAs(*manager, [manager] {
                manager->GiveReward();
                // The player watched it for this attack: arm it, as a press on its button would.
                if (host::Button* unlocked = manager->interactableAttack5.get())
                    manager->world().ui().queueClick(unlocked->object());
            });
        };
        if (!loaded(ads.rewardedAd) && loaded(ads.rewardedAD_Secondary)) {
            ads.showSecondaryRewardedAD(std::move(reward));
            return;
        }
        // With neither ready, both slots are asked for one: the first to load serves the next press.
        ads.ShowRewardedAd(std::move(reward), [controller] {
            GoogleAdMobController* c = controller.get();
            if (!c) return;
            c->RequestAndLoadRewardedAd();
            if (!loaded(c->rewardedAD_Secondary)) c->RequestAndLoadRewardedAd_Secondary();
        });
    });
}

// Nothing is stored, so the unlock lasts for this scene load; a reloaded scene starts from its own
// button state.
void GameManager::GiveReward() {
    interactableAttack5->interactable = true;
    adBtn->setActive(false);
}
