#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

class GameManager;

/// Sets the damage per hit of the game's breakable structures whenever the attack carrying it is
/// activated; the last carrier activated wins.
class OnEnableSetImpactValue : public host::Component {
  public:
    int impactValue = 0;
    host::Ref<::GameManager> GameManager;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);
};
