#pragma once

#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

#include <vector>

/// Tells the world's gravity, whatever set it (a gravity button, a thrown charge, a broken window):
/// `labels[k]` shows while the gravity is `gravities[k]`, and `otherLabel` while it is none of them; the
/// rest are hidden. Checked every frame.
class GravityLabel : public host::Component {
  public:
    std::vector<host::Vector3> gravities;
    std::vector<host::Ref<host::SceneObject>> labels;
    host::Ref<host::SceneObject> otherLabel;

    void onFrame() override;
    static void describe(host::ClassBuilder& c);
};
