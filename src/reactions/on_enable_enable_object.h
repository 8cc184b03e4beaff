#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// Switches `obj` on when its own object is activated: at once, or `timer` seconds later with `afterTime`.
class OnEnableEnableObject : public host::Component {
  public:
    host::Ref<host::SceneObject> obj;
    bool afterTime = false;
    float timer = 0;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokefunction();
};
