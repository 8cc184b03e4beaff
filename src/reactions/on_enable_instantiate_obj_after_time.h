#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// A warp: `timer` seconds after activation, with the UFOWarp cue, a copy of `obj` appears `y` units
/// below this object and is switched on; this object then goes at once, or 3.5 s later without
/// `destroyItself`.
class OnEnableInstantiateObjAfterTime : public host::Component {
  public:
    host::Ref<host::SceneObject> obj;
    float timer = 0;
    bool destroyItself = true;
    float y = 0;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction();
    host::Routine CallInvokeFunction1();
};
