#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// A collider that sweeps upward: half of `timer` after activation it leaves its parent for the scene
/// root; after `timer` (detaching `obj` too with `hasObjToUnparent`) it rises 42 units a second for 2.5 s
/// and is destroyed.
class OnEnableMoveColliderAfterTime : public host::Component {
  public:
    float timer = 0;
    host::Ref<host::SceneObject> obj;
    bool hasObjToUnparent = false;

    void onActivate() override;
    void onFrame() override;
    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction();
    host::Routine CallInvokeFunction1();
    host::Routine CallInvokeFunction2();

    bool enableLerp = false;
};
