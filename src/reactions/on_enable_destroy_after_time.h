#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"

/// Destroys its object `timer` seconds after it is activated.
class OnEnableDestroyAfterTime : public host::Component {
  public:
    float timer = 0;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction();
};
