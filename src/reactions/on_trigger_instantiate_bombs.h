#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// Drops a stick of four bombs, 0.7 s apart, once a "planeDetector" collider enters its trigger; once in
/// the component's life.
class OnTriggerInstantiateBombs : public host::Component {
  public:
    host::Ref<host::SceneObject> bomb;

    void onTriggerEntry(const host::Contact& other) override;
    /// One drop, 0.5 s from now; each drop asks for the next by name.
    host::Routine CallInvokeFunction();
    static void describe(host::ClassBuilder& c);

  private:
    bool oneTimeUsage = false;
    int i = 0;
};
