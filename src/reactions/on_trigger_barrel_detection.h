#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// Switches `obj` on the first time a "break" collider enters its trigger.
class OnTriggerBarrelDetection : public host::Component {
  public:
    host::Ref<host::SceneObject> obj;

    void onTriggerEntry(const host::Contact& other) override;
    static void describe(host::ClassBuilder& c);

  private:
    bool oneTimeusage = false;
};
