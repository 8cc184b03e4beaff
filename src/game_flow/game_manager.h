#pragma once

#include "attacks/attack_selection.h"
#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"
#include "host/ui/widgets.h"

#include <vector>

class MousePosition;

/// The game-flow controller of the gameplay scene: start-up, the stored environment, gravity modes, the
/// menus, pause, slow motion and restarts, and the attack buttons. Created afresh with every load of the
/// scene; what outlives a load is in the stored preferences.
class GameManager : public host::Component {
  public:
    using ObjectList = std::vector<host::Ref<host::SceneObject>>;

    host::Ref<::MousePosition> MousePosition;
    int impactValue = 5;
    ObjectList btnPanel;
    ObjectList iconsForPanel;
    ObjectList attack9Objs;
    ObjectList gravityBtns;
    host::Ref<host::Button> interactableAttack5;
    bool isUfoEnabled = false;
    bool isGunEnabled = false;
    bool normalTime = false;
    host::Ref<host::SceneObject> adBtn;
    /// Optional: a notice with a Text, shown while a pressed advertised button waits for its advertisement.
    host::Ref<host::SceneObject> adLoadingNotice;
    host::Ref<host::SceneObject> gameplayBtns;
    host::Ref<host::SceneObject> upperCollider;
    host::Ref<host::SceneObject> mainmenuUi;
    host::Ref<host::SceneObject> gameplayUi;
    host::Ref<host::SceneObject> restartBtn;
    host::Ref<host::SceneObject> mousePosition;
    host::Ref<host::SceneObject> threeBtnPanel;
    host::Ref<host::SceneObject> upperPanel;
    host::Ref<host::SceneObject> pauseMenu;
    host::Ref<host::SceneObject> eyeIcon;
    host::Ref<host::SceneObject> soundOnBtn;
    host::Ref<host::SceneObject> soundOffBtn;
    host::Ref<host::SceneObject> fireEffect;
    host::Ref<host::SceneObject> loading;
    ObjectList nukeEffect;
    host::Ref<host::Image> upperIcon2;
    host::Sprite rectRedSprite;
    host::Sprite pentagonRedSprite;
    host::Sprite rectBlueSprite;
    host::Sprite pentagonBlueSprite;
    host::Ref<host::SceneObject> jailEnv;
    host::Ref<host::SceneObject> classroomEnv;
    host::Ref<host::SceneObject> spaceStationEnv;
    host::Ref<host::SceneObject> adsCountdown;

    /// The start-up sequence.
    void onStart() override;

    /// Switches on the environment stored under "MyLevel"; `num` is not used. Never switches one off.
    void SelectLevel(int num);
    /// Shows the marker of gravity mode `num` and sets its world gravity; a mode outside gravityBtns is a
    /// configuration error.
    void SelectGravity(int num);
    void EnableOuterGravity();
    void EnableMapSelection();

    // Menus, pause and restarts.
    /// Hides the banner advertisement and the main menu, shows the gameplay interface.
    void StartGameplay();
    void BackToMainmenu();
    /// Shows only category panel `num` (1-based) and hides the panel of category buttons; a number outside
    /// btnPanel is a configuration error that leaves every panel hidden.
    void SelectBtnPanel(int num);
    void ShowBtnPanel();
    void ShowUpperPanel();
    void EnableAllGameplayBtns();
    void DisableAllGameplayBtns();
    void SoundOn();
    void SoundOff();
    /// Loads the scene "Quit", which ends the application.
    void ExitGame();
    /// Reloads the gameplay scene straight into play in environment `num`.
    void SelectLevelRestartGame(int num);
    /// Reloads the gameplay scene straight into play in the same environment.
    void RestartSameLevel();
    /// Reloads the gameplay scene on its main menu.
    void RestartGame();
    /// Time scale 0 and silence, with the pause menu shown.
    void GamePaused();
    /// Time scale 1 and volume 1, the pause menu hidden, then an interstitial advertisement.
    void ResumeGame();
    /// The slow-motion switch: time scale 0.15 while normalTime was true, else 1; flips normalTime.
    void TimerIcon();
    void ShorRewardAttack5Btn();
    /// The watch-an-advertisement button of the attack that a reward unlocks: shows the primary rewarded
    /// advertisement, whose reward makes interactableAttack5 pressable, hides adBtn and presses the
    /// unlocked button for the player. When none is ready it asks for one, says so on adLoadingNotice, and
    /// shows it as soon as it has loaded (or says that none came).
    void WatchAdForAttack5();

    void Category1Attack1();
    void Category1Attack2();
    void Category1Attack3();
    void Category1Attack4();
    void Category1Attack5();
    void Category1Attack6();
    void Category2Attack1();
    void Category2Attack2();
    void Category2Attack3();
    /// The UFO button: its first press in a scene load arms attack 9 after an advertisement break of 3 s,
    /// later presses arm it at once.
    void Category2Attack4();
    void Category2Attack5();
    void Category3Attack1();
    void Category3Attack2();
    /// The black-hole button: every press arms attack 13 4.3 s later, after an advertisement break.
    void Category3Attack3();
    void Category3Attack4();
    void Category3Attack5();
    /// The massive strike, started by the strike projectile's contact.
    void Category1MassiveAttack5();
    void EnableAttack9Objects();
    void DisableAttack9Objects();
    void EnableAttack14Objects();

    static void describe(host::ClassBuilder& c);

  private:
    void CheckSound();
    void CallAttack();
    void GiveReward2();
    host::Routine CallDelayedAttack();
    host::Routine CallInvokeFunction1();

    void GiveReward();
    void GiveReward3();
    host::Routine CCC1();
    host::Routine CC1();
    host::Routine CallDelayedAttack2();
    host::Routine WaitForRewardedAd();
    void showRewardedAd();
    void setAdNotice(bool shown, const char* text = nullptr);

    /// The interstitial request of the restarts and of resuming: the main interstitial when its slot holds
    /// an advertisement, otherwise the D2 one.
    void requestInterstitial();
    /// The advertisement break after the wait of the advertised buttons.
    void advertisementBreak();
    /// The steps every restart shares after its preferences: Click, the loading overlay, the interstitial,
    /// the load of the gameplay scene.
    void reloadGameplay();

    /// Click, show the targeting object, then the selection on the targeting controller.
    void arm(attack_selection::Selection selection);

    int i = 0;
    bool upperPanelActive = false;
    bool waitingForRewardedAd_ = false;
};
