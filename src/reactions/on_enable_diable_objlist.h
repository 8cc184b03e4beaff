#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

#include <vector>

/// Switches every object of `light` off, in list order, whenever its own object is activated.
class OnENableDiableObjlist : public host::Component {
  public:
    std::vector<host::Ref<host::SceneObject>> light;

    void onActivate() override;
    static void describe(host::ClassBuilder& c);
};
