#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"

/// Switches its object off `timer` seconds after each activation.
class OnEnableDisableAfterTime : public host::Component {
  public:
    float timer = 0;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction();
};
