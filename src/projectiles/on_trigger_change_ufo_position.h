#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// A boundary of the UFO's play area: a UFO (tag "UFO") that enters it is moved back in by a fixed world
/// offset, so that it wraps round. The right boundary moves it 130 units along -z, the left one 130 along
/// +z, the lower one 70 up and the upper one 70 down, at every crossing. A boundary whose side the scene
/// data left unset leaves the UFO where it is and says so once in the log.
class OnTriggerChangeUFOPosition : public host::Component {
  public:
    bool isRight = false;
    bool isLeft = false;
    bool isUp = false;
    bool isDown = false;
    host::Ref<host::SceneObject> ufo;

    void onTriggerEntry(const host::Contact& contact) override;
    static void describe(host::ClassBuilder& c);

  private:
    bool oneTimeUsage = false;
    bool sideReported = false;
};
