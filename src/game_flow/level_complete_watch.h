#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"
#include "host/ui/widgets.h"

#include <vector>

class OnTriggerEnablePieces;

/// The goal of an environment: once every breakable structure under this object has broken, the result
/// is stored under the keys the level-complete screen reads ("levelStatus" 1, "RemainingAgents" as a score
/// that falls with the time taken, "levelCoins"), what the play showed is hidden, and the screen is
/// switched on, whose GameCompleteManager shows and books the result when it starts.
class LevelCompleteWatch : public host::Component {
  public:
    using ObjectList = std::vector<host::Ref<host::SceneObject>>;

    /// The level-complete screen.
    host::Ref<host::SceneObject> resultScreen;
    /// The gameplay interface: the clock runs while it is shown and the game is not paused.
    host::Ref<host::SceneObject> playing;
    /// Hidden when the screen comes up (the attack buttons, the targeting object).
    ObjectList hideOnComplete;
    /// Tells, on the screen, how many structures broke and in how much play time; may be left empty.
    host::Ref<host::Text> timeText;
    /// The score of a level finished at once; one point less for every `secondsPerPoint` of play.
    int bestScore = 20;
    float secondsPerPoint = 30;
    int coinsPerStructure = 5;
    int coinsPerPoint = 5;

    void onStart() override;
    void onFrame() override;
    static void describe(host::ClassBuilder& c);

  private:
    void complete();

    std::vector<host::Ref<OnTriggerEnablePieces>> structures;
    int brokenCount = 0;
    float elapsed = 0;
    bool done = false;
};
