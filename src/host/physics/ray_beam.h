#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

#include <vector>

namespace host {

/// A beam that ends on the first solid surface below its object: each frame a ray goes down the object's
/// own -y axis, up to `maxLength`, and the beam is `length` long, to the hit or the full length when the
/// ray meets nothing. Each object of `stretch` (a child drawn or colliding along the beam, `unitLength` long
/// at a y scale of 1, centred on its origin) is moved to the middle of the beam and scaled to its length
/// along its own y; `end` (the sparks, a light) sits where the beam ends.
class RayBeam : public Component {
  public:
    float maxLength = 16;
    float unitLength = 2;
    std::vector<Ref<SceneObject>> stretch;
    Ref<SceneObject> end;

    void onActivate() override;
    void onFrame() override;
    static void describe(ClassBuilder& c);

  private:
    void fit();

    float length = 0;
};

} // namespace host
