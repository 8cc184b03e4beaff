#pragma once

#include "host/scene/component.h"

/// A front without state for buttons: each operation acts on GoogleAdMobController::THIS and does
/// nothing when there is none.
class AdsController : public host::Component {
  public:
    void CallInter();
    void CallRewarded();
    void CallRewardeInter();
    /// Changes nothing, as on the controller.
    void ShowBanner();
    void HideBanner();

    static void describe(host::ClassBuilder& c);
};
