#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"

namespace host {
class RectTransform;
}

/// Shows its object for 1 s after the first activation, then hides it once; later activations leave it
/// shown. On the on-screen joystick (`isJoyStick`) it also puts the widget in its place when it starts.
class OnEnableDisableFirstTime : public host::Component {
  public:
    bool isJoyStick = false;

    void onStart() override;
    void onActivate() override;
    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction();

    bool oneTime = false;
    host::Ref<host::RectTransform> tr;
};
