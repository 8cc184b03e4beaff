#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

class GameManager;

/// Marks the UFO attack as on in GameManager for as long as its object is active.
class OnEnableUfoBool : public host::Component {
  public:
    host::Ref<::GameManager> GameManager;

    void onActivate() override;
    void onDeactivate() override;
    static void describe(host::ClassBuilder& c);
};
