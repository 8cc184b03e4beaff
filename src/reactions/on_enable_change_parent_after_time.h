#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

namespace host {
class RigidBody;
}

/// `timer` seconds after each activation the object leaves its parent for the scene root (keeping its
/// world placement) and switches `particle` on; with `hasOtherFunction` it then also explodes: a copy of
/// `explosion` where it is, `particle` left behind at the root, and the object destroyed.
class OnEnableChangeParentAfterTime : public host::Component {
  public:
    float timer = 0;
    bool hasOtherFunction = false;
    host::Ref<host::RigidBody> rb;
    host::Ref<host::SceneObject> particle;
    host::Ref<host::SceneObject> explosion;

    void onActivate() override;
    /// Freezes `rb`: gravity off, kinematic.
    void CallInvokeFunction2();

    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction();
};
