#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// Swaps whole building groups for their shattered versions when its object is activated.
class OnEnableDisableUpperBuilding : public host::Component {
  public:
    host::Ref<host::SceneObject> shattered1;
    host::Ref<host::SceneObject> shattered2;
    host::Ref<host::SceneObject> buildings;
    host::Ref<host::SceneObject> buildings2;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);
};
