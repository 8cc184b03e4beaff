#pragma once

#include "host/math/vector3.h"
#include "host/scene/component.h"

namespace host {

/// Keeps its object's world position inside a box (`center` and `size` in world units): after the
/// components before it in the object's list have moved it each frame, a position outside is brought back
/// to the nearest point inside, so what steers the object stops at the box's faces.
class KeepInside : public Component {
  public:
    Vector3 center;
    Vector3 size{10, 10, 10};

    void onFrame() override;
    static void describe(ClassBuilder& c);
};

} // namespace host
