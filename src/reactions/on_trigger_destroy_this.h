#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// A target that vanishes once, leaving a copy of `particle`, when a collider tagged "break2", "Hit" or
/// "blank" enters its trigger. It is switched off, not destroyed.
class OnTriggerDestroyThis : public host::Component {
  public:
    host::Ref<host::SceneObject> particle;

    void onTriggerEntry(const host::Contact& other) override;
    static void describe(host::ClassBuilder& c);

  private:
    bool oneTimeUsage = false;
};
