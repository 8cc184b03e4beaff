#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// Trails a target on the horizontal plane at its own height: each physics step it closes a tenth of the
/// way to the target's x and z (plus ZOffset on z). Without a target it stays where it is.
class CameraFollow : public host::Component {
  public:
    host::Ref<host::SceneObject> target;
    float ZOffset = 0;

    void onPhysicsStep() override;
    static void describe(host::ClassBuilder& c);
};
