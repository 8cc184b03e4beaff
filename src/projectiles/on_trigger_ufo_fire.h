#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// The UFO's fire: the first time its object touches a collider tagged "ground" it plays the UFOWarp cue
/// and leaves a copy of ufoBlast where it is (as active as the template). Later touches do nothing.
class OnTriggerUFOFire : public host::Component {
  public:
    host::Ref<host::SceneObject> ufoBlast;

    void onContact(const host::Contact& contact) override;
    static void describe(host::ClassBuilder& c);

  private:
    bool oneTimeUsage = false;
};
