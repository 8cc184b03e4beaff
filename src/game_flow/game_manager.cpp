/*
 * Starts the gameplay scene from the stored preferences, switches between gravity modes, and turns
 * attack buttons into a selection on the targeting controller. The category buttons go through
 * arm(), some of them also setting the gun or UFO flag. Steps that must come some seconds after a
 * press sit in routines, so the calls that start them return at once. Preferences carry the
 * choices made before a restart into onStart(), which applies them to the freshly loaded scene.
 */
#include "game_flow/game_manager.h"

#include "attacks/mouse_position.h"
#include "game_flow/sound_manager.h"
#include "host/audio/audio_system.h"
#include "host/meta/class_registry.h"
#include "host/physics/physics_world.h"
#include "host/platform/platform.h"
#include "host/prefs/preferences.h"
#include "host/scene/world_api.h"

#include <string>

HOST_COMPONENT(GameManager)

using attack_selection::Selection;

namespace {
// Gravity of modes 0, 1 and 2 of SelectGravity, in this order; negative y pulls down.
constexpr host::Vector3 kNormalGravity{0, -25, 0};
constexpr host::Vector3 kUpwardGravity{0, 5, 0};
constexpr host::Vector3 kNoGravity{0, 0, 0};
// Belongs to no mode: EnableOuterGravity applies it, pulling along negative x and z with no
// vertical part.
constexpr host::Vector3 kSidewaysGravity{-12, 0, -13};
} // namespace

void GameManager::describe(host::ClassBuilder& c) {
    using G = GameManager;
    // Differs only in case from "mousePosition" below: this one is the targeting controller that
    // receives the selection, the other the scene object that is switched on to show it. Swapping
    // the two strings would bind scene data to the wrong field.
    c.field<&G::MousePosition>("MousePosition");
    c.field<&G::impactValue>("impactValue");
    c.privateField<&G::i>("i");
    c.field<&G::btnPanel>("btnPanel");
    c.field<&G::iconsForPanel>("iconsForPanel");
    c.field<&G::attack9Objs>("attack9Objs");
    c.field<&G::gravityBtns>("gravityBtns");
    c.field<&G::interactableAttack5>("interactableAttack5");
    c.privateField<&G::upperPanelActive>("upperPanelActive");
    c.field<&G::isUfoEnabled>("isUfoEnabled");
    c.field<&G::isGunEnabled>("isGunEnabled");
    c.field<&G::normalTime>("normalTime");
    c.field<&G::adBtn>("adBtn");
    c.field<&G::adLoadingNotice>("adLoadingNotice");
    c.field<&G::gameplayBtns>("gameplayBtns");
    c.field<&G::upperCollider>("upperCollider");
    c.field<&G::mainmenuUi>("mainmenuUi");
    c.field<&G::gameplayUi>("gameplayUi");
    c.field<&G::restartBtn>("restartBtn");
    c.field<&G::mousePosition>("mousePosition");
    c.field<&G::threeBtnPanel>("threeBtnPanel");
    c.field<&G::upperPanel>("upperPanel");
    c.field<&G::pauseMenu>("pauseMenu");
    c.field<&G::eyeIcon>("eyeIcon");
    c.field<&G::soundOnBtn>("soundOnBtn");
    c.field<&G::soundOffBtn>("soundOffBtn");
    c.field<&G::fireEffect>("fireEffect");
    c.field<&G::loading>("loading");
    c.field<&G::nukeEffect>("nukeEffect");
    c.field<&G::upperIcon2>("upperIcon2");
    c.field<&G::rectRedSprite>("rectRedSprite");
    c.field<&G::pentagonRedSprite>("pentagonRedSprite");
    c.field<&G::rectBlueSprite>("rectBlueSprite");
    c.field<&G::pentagonBlueSprite>("pentagonBlueSprite");
    c.field<&G::jailEnv>("jailEnv");
    c.field<&G::classroomEnv>("classroomEnv");
    c.field<&G::spaceStationEnv>("spaceStationEnv");
    c.field<&G::adsCountdown>("adsCountdown");

    c.operation<&G::SelectLevel>("SelectLevel");
    c.operation<&G::SelectGravity>("SelectGravity");
    c.operation<&G::EnableOuterGravity>("EnableOuterGravity");
    c.operation<&G::EnableMapSelection>("EnableMapSelection");
    c.operation<&G::CheckSound>("CheckSound");
    c.operation<&G::StartGameplay>("StartGameplay");
    c.operation<&G::BackToMainmenu>("BackToMainmenu");
    c.operation<&G::SelectBtnPanel>("SelectBtnPanel");
    c.operation<&G::ShowBtnPanel>("ShowBtnPanel");
    c.operation<&G::ShowUpperPanel>("ShowUpperPanel");
    c.operation<&G::EnableAllGameplayBtns>("EnableAllGameplayBtns");
    c.operation<&G::DisableAllGameplayBtns>("DisableAllGameplayBtns");
    c.operation<&G::SoundOn>("SoundOn");
    c.operation<&G::SoundOff>("SoundOff");
    c.operation<&G::ExitGame>("ExitGame");
    c.operation<&G::SelectLevelRestartGame>("SelectLevelRestartGame");
    c.operation<&G::RestartSameLevel>("RestartSameLevel");
    c.operation<&G::RestartGame>("RestartGame");
    c.operation<&G::GamePaused>("GamePaused");
    c.operation<&G::ResumeGame>("ResumeGame");
    c.operation<&G::TimerIcon>("TimerIcon");
    c.operation<&G::ShorRewardAttack5Btn>("ShorRewardAttack5Btn");
    c.operation<&G::GiveReward>("GiveReward");
    c.operation<&G::WatchAdForAttack5>("WatchAdForAttack5");
    c.operation<&G::Category1Attack1>("Category1Attack1");
    c.operation<&G::Category1Attack2>("Category1Attack2");
    c.operation<&G::Category1Attack3>("Category1Attack3");
    c.operation<&G::Category1Attack4>("Category1Attack4");
    c.operation<&G::Category1Attack5>("Category1Attack5");
    c.operation<&G::Category1Attack6>("Category1Attack6");
    c.operation<&G::Category2Attack1>("Category2Attack1");
    c.operation<&G::Category2Attack2>("Category2Attack2");
    c.operation<&G::Category2Attack3>("Category2Attack3");
    c.operation<&G::Category2Attack4>("Category2Attack4");
    c.operation<&G::Category2Attack5>("Category2Attack5");
    c.operation<&G::Category3Attack1>("Category3Attack1");
    c.operation<&G::Category3Attack2>("Category3Attack2");
    c.operation<&G::Category3Attack3>("Category3Attack3");
    c.operation<&G::Category3Attack4>("Category3Attack4");
    c.operation<&G::Category3Attack5>("Category3Attack5");
    c.operation<&G::Category1MassiveAttack5>("Category1MassiveAttack5");
    c.operation<&G::EnableAttack9Objects>("EnableAttack9Objects");
    c.operation<&G::DisableAttack9Objects>("DisableAttack9Objects");
    c.operation<&G::EnableAttack14Objects>("EnableAttack14Objects");
    c.operation<&G::CallAttack>("CallAttack");
    c.operation<&G::GiveReward2>("GiveReward2");
    c.routine<&G::CallDelayedAttack>("CallDelayedAttack");
    // WatchAdForAttack5 starts this routine by its string, so a rename has to change both places.
    c.routine<&G::WaitForRewardedAd>("WaitForRewardedAd");
    c.routine<&G::CallInvokeFunction1>("CallInvokeFunction1");
    c.operation<&G::GiveReward3>("GiveReward3");
    c.routine<&G::CCC1>("CCC1");
    c.routine<&G::CC1>("CC1");
    c.routine<&G::CallDelayedAttack2>("CallDelayedAttack2");
}

// ---- start-up, environments, gravity ----------------------------------------------------------------

void GameManager::onStart() {
    // Full volume is only the starting point: CheckSound() below sets it back to 0 when the player
    // has stored "SoundOff", so it has to run after this line.
    world().audio().setVolume(1);
    // Undoes a time scale left by a pause (0) or by slow motion (0.15).
    world().time().setTimeScale(1);
    world().platform().app.setSleepTimeout(host::Application::kNeverSleep);
    CheckSound();
    SelectLevel(0);
    // SelectLevelRestartGame and RestartSameLevel store 1 here to skip the main menu. The flag is
    // good for one load: it is cleared at once, so that a later RestartGame, which does not set
    // it, opens on the main menu.
    if (world().prefs().getInt("DirectPlay") == 1) {
        mainmenuUi->setActive(false);
        gameplayUi->setActive(true);
        world().prefs().setInt("DirectPlay", 0);
    }
    // Puts gravity back to mode 0 on every start, whatever the previous play left behind. It also
    // requests the click sound and hides `upperPanel`, as a press on the button would.
    SelectGravity(0);
}

void GameManager::CheckSound() {
    // Any value but 0 means muted. Volume and both buttons are set in either branch, so the method
    // can be called again after each change of the preference, as SoundOn and SoundOff do.
    if (world().prefs().getInt("SoundOff") != 0) {
        world().audio().setVolume(0);
        soundOffBtn->setActive(true);
        soundOnBtn->setActive(false);
    } else {
        world().audio().setVolume(1);
        soundOffBtn->setActive(false);
        soundOnBtn->setActive(true);
    }
}

void GameManager::SelectLevel(int num) {
    (void)num;
    // Values other than 0 and 1, negative ones included, select the space station. Since no
    // environment is switched off here, the scene has to start with the other ones inactive.
    switch (world().prefs().getInt("MyLevel")) {
    case 0:
        jailEnv->setActive(true);
        break;
    case 1:
        classroomEnv->setActive(true);
        break;
    default:
        spaceStationEnv->setActive(true);
        break;
    }
}

void GameManager::SelectGravity(int num) {
    SoundManager::request(world(), &SoundManager::Click);
    // Clearing every marker first leaves at most one lit, without having to remember the previous
    // mode.
    for (const auto& marker : gravityBtns)
        marker->setActive(false);
    // The bounds are checked before `num` is used as an index: with three markers, 2 passes while
    // 3 and -1 are refused. A refused mode returns early, so gravity and `upperPanel` stay as they
    // were, but no marker is lit.
    if (num < 0 || static_cast<std::size_t>(num) >= gravityBtns.size()) {
        world().log().write("GameManager.SelectGravity: gravity mode " + std::to_string(num) +
                            " is not an index of gravityBtns (size " + std::to_string(gravityBtns.size()) +
                            ")");
        return;
    }
    gravityBtns[static_cast<std::size_t>(num)]->setActive(true);
    switch (num) {
    case 0:
        world().physics().setGravity(kNormalGravity);
        break;
    case 1:
        world().physics().setGravity(kUpwardGravity);
        break;
    case 2:
        world().physics().setGravity(kNoGravity);
        break;
    // A fourth or later marker lights up and closes the panel, yet leaves the gravity unchanged.
    default:
        break;
    }
    upperPanel->setActive(false);
}

void GameManager::EnableOuterGravity() {
    // Touches neither the markers nor the panel; GravityLabel picks the change up because it reads
    // the gravity itself.
    world().physics().setGravity(kSidewaysGravity);
}

void GameManager::EnableMapSelection() {}

// ---- attack buttons -------------------------------------------------------------------------------------

void GameManager::arm(Selection selection) {
    SoundManager::request(world(), &SoundManager::Click);
    mousePosition->setActive(true);
    attack_selection::select(*MousePosition, selection);
}

void GameManager::Category1Attack1() {
    arm(Selection::Attack1);
}
void GameManager::Category1Attack2() {
    arm(Selection::Attack2);
}
void GameManager::Category1Attack3() {
    arm(Selection::Attack3);
}
void GameManager::Category1Attack4() {
    arm(Selection::Attack4);
}
void GameManager::Category1Attack5() {
    arm(Selection::Attack5);
}
void GameManager::Category1Attack6() {
    // Has its own value because plain Attack6 belongs to the first button of category 2.
    arm(Selection::Attack6Category1);
}

// Category 2 continues the numbering after five: button 1 selects attack 6, button 3 attack 8,
// button 5 attack 10. Its handlers raise `isGunEnabled` before arming, so the flag is already set
// when the selection is made.
void GameManager::Category2Attack1() {
    isGunEnabled = true;
    arm(Selection::Attack6);
}
void GameManager::Category2Attack2() {
    isGunEnabled = true;
    arm(Selection::Attack7);
}
void GameManager::Category2Attack3() {
    isGunEnabled = true;
    arm(Selection::Attack8);
}
void GameManager::Category2Attack5() {
    isGunEnabled = true;
    arm(Selection::Attack10);
}

// Category 3 counts on from ten: button 1 selects attack 11, button 4 attack 14.
void GameManager::Category3Attack1() {
    arm(Selection::Attack11);
}
void GameManager::Category3Attack2() {
    arm(Selection::Attack12);
}
void GameManager::Category3Attack4() {
    arm(Selection::Attack14);
    EnableAttack14Objects();
    isUfoEnabled = true;
}
void GameManager::Category3Attack5() {
    arm(Selection::Attack15);
}

// Arms attack 9, the one between buttons 3 and 5 of category 2, and needs both flags: gun like its
// neighbours, and UFO, which DisableAttack9Objects lowers again.
void GameManager::CallAttack() {
    isGunEnabled = true;
    arm(Selection::Attack9);
    isUfoEnabled = true;
}

void GameManager::GiveReward2() {
    startRoutine(CallDelayedAttack());
}

host::Routine GameManager::CallDelayedAttack() {
    // Suspends only this routine; frames go on, and attack 5 is armed 1.5 seconds later.
    co_await host::wait(1.5);
    // Repeats the last two steps of arm() rather than calling it, so no click is heard when the
    // wait ends.
    mousePosition->setActive(true);
    attack_selection::select(*MousePosition, Selection::Attack5);
}

void GameManager::EnableAttack14Objects() {
    SoundManager::request(world(), &SoundManager::Click);
}

void GameManager::EnableAttack9Objects() {
    SoundManager::request(world(), &SoundManager::Click);
    // The regular buttons give way to the attack 9 objects; DisableAttack9Objects swaps them back,
    // so the two calls belong in pairs.
    gameplayBtns->setActive(false);
    for (const auto& o : attack9Objs)
        o->setActive(true);
}

void GameManager::DisableAttack9Objects() {
    SoundManager::request(world(), &SoundManager::Click);
    isUfoEnabled = false;
    // Clears the selection on the controller itself; lowering `isUfoEnabled` alone would leave
    // attack 9 marked as selected there.
    MousePosition->attack9Selected = false;
    gameplayBtns->setActive(true);
    for (const auto& o : attack9Objs)
        o->setActive(false);
}

// ---- massive strike -------------------------------------------------------------------------------------

void GameManager::Category1MassiveAttack5() {
    // The effects, the sound and the upper collider start together; the fire follows from the
    // routine 2.5 seconds later.
    for (const auto& effect : nukeEffect)
        effect->setActive(true);
    SoundManager::request(world(), &SoundManager::Nuke);
    upperCollider->setActive(true);
    startRoutine(CallInvokeFunction1());
}

host::Routine GameManager::CallInvokeFunction1() {
    co_await host::wait(2.5);
    // Set a second time so that the collider is on when the fire appears, even if something
    // switched it off during the wait.
    upperCollider->setActive(true);
    fireEffect->setActive(true);
}
