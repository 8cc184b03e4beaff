#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"

namespace host {
class RigidBody;
}

/// Lets its object go on by itself: 0.9 s after each activation the object leaves its parent for the
/// scene root, keeping its world pose. While canMove is set (nothing sets it) it also pushes rb forward.
class BulletSpawner : public host::Component {
  public:
    host::Ref<host::RigidBody> rb;

    void onActivate() override;
    void onFrame() override;
    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction();

    bool canMove = false;
};
