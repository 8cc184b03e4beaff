#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// `timer` seconds after each activation, switches `obj` on and its own object off: a hand-over.
class OnEnableEnableObjectAfterTime : public host::Component {
  public:
    host::Ref<host::SceneObject> obj;
    float timer = 0;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);

  private:
    host::Routine C1();
};
