#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// Switches `obj` off whenever its own object is activated.
class OnEnableDisableObject : public host::Component {
  public:
    host::Ref<host::SceneObject> obj;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);
};
