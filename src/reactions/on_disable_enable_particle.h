#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// Leaves a copy of `fire` at the scene root where its object was whenever the object is switched off or
/// destroyed, so that the effect stays where the object disappeared.
class OnDisableEnableParticle : public host::Component {
  public:
    host::Ref<host::SceneObject> fire;

    void onDeactivate() override;
    static void describe(host::ClassBuilder& c);
};
