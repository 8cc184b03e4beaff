#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"
#include "host/ui/widgets.h"

#include <string>

/// The level-complete screen: when it starts it shows the stored result of the last level, books its
/// coins and advances the level counter; its buttons reload the gameplay scene.
class GameCompleteManager : public host::Component {
  public:
    host::Ref<host::SceneObject> levelFailed;
    host::Ref<host::SceneObject> levelComplete;
    host::Ref<host::SceneObject> levelFailedSound;
    host::Ref<host::SceneObject> levelCompleteSound;
    host::Ref<host::Text> coinsEarned;
    host::Ref<host::Text> coinsEarned2;
    host::Ref<host::SceneObject> star2;
    host::Ref<host::SceneObject> star3;
    host::Ref<host::SceneObject> loading;

    void onStart() override;
    void NextLevel();
    void RestartLevel();

    static void describe(host::ClassBuilder& c);
};
