#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// When a collider tagged "Player" enters its trigger, hides its object's parent (and with it its own
/// object), switching `obj` on first with `hasObjToEnable`; once, or at every entry with `hasMutipleTime`.
class OnTriggerDisableObjectThis : public host::Component {
  public:
    bool hasObjToEnable = false;
    host::Ref<host::SceneObject> obj;
    bool hasMutipleTime = false;

    void onTriggerEntry(const host::Contact& other) override;
    static void describe(host::ClassBuilder& c);

  private:
    bool oneTimeUsage = false;
};
