#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

class OnTriggerExplode;

/// Sets a charge off `timer` seconds after its own object is activated; every activation starts another
/// countdown, which runs on the charge.
class OnEnableExplodeAfterTime : public host::Component {
  public:
    host::Ref<OnTriggerExplode> _oneTriggerExplode;
    float timer = 0;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);
};
