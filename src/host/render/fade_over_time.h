#pragma once

#include "host/render/curves.h"
#include "host/scene/component.h"

namespace host {

/// Gives the renderers of its object and its children the colours of `colorOverTime` over `duration`
/// seconds of scaled game time from each activation, then switches them off, so that an effect drawn as a
/// mesh (a blast's shell) fades and is gone rather than staying on screen. Activated again, it switches
/// them on and fades them anew.
class FadeOverTime : public Component {
  public:
    float duration = 1;
    Gradient colorOverTime;

    void onActivate() override;
    void onFrame() override;
    static void describe(ClassBuilder& c);

  private:
    void paint(float progress, bool on);

    float elapsed = 0;
    bool fading = false;
};

} // namespace host
