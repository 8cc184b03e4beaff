#pragma once

#include "attacks/attack_selection.h"
#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"
#include "host/ui/widgets.h"

#include <vector>

class MousePosition;

/// The game-flow controller of the gameplay scene: start-up, the stored environment, gravity modes and
/// the attack buttons. Created afresh with every load of the scene; what outlives a load is in the
/// stored preferences.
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

    void Category1Attack1();
    void Category1Attack2();
    void Category1Attack3();
    void Category1Attack4();
    void Category1Attack5();
    void Category1Attack6();
    void Category2Attack1();
    void Category2Attack2();
    void Category2Attack3();
    void Category2Attack5();
    void Category3Attack1();
    void Category3Attack2();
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

    /// Click, show the targeting object, then the selection on the targeting controller.
    void arm(attack_selection::Selection selection);

    int i = 0;
    bool upperPanelActive = false;
};
