#pragma once

#include "host/math/vector3.h"

namespace host {

/// The simulation behind the fixed steps. World gravity is one vector that any component may set; the
/// last writer wins.
class PhysicsWorld {
  public:
    virtual ~PhysicsWorld() = default;

    [[nodiscard]] Vector3 gravity() const { return gravity_; }
    virtual void setGravity(Vector3 gravity) { gravity_ = gravity; }

    /// One fixed step: bodies follow moved transforms, the simulation advances, poses are written back,
    /// then trigger and contact events are dispatched.
    virtual void fixedStep(double seconds) { (void)seconds; }

  protected:
    Vector3 gravity_{0, -9.81f, 0};
};

} // namespace host
