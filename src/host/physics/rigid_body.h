#pragma once

#include "host/math/vector3.h"
#include "host/physics/physics_world.h"
#include "host/scene/component.h"

namespace host {

class BulletPhysics;

/// Puts its object under the simulation: the colliders on the object and on its children (down to the
/// next object with a rigid body of its own) form one body. Dynamic bodies write their pose back to the
/// transform after each step; kinematic bodies follow their transform; moving the transform of a dynamic
/// body teleports it.
///
/// Settings are read through accessors and changed through setters (or the scene data), so that the
/// simulation hears of every change.
class RigidBody : public Component {
  public:
    [[nodiscard]] float mass() const { return mass_; }
    void setMass(float mass);
    /// Whether world gravity pulls this body; without it the body keeps floating.
    [[nodiscard]] bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    [[nodiscard]] bool isKinematic() const { return isKinematic_; }
    void setIsKinematic(bool on);
    /// The test for the active bodies that are not kinematic, in the order they became active:
    /// `world().active<RigidBody>().where(RigidBody::dynamic)`.
    [[nodiscard]] static bool dynamic(const Component& body) {
        return !static_cast<const RigidBody&>(body).isKinematic_;
    }
    /// Linear drag: velocity is divided by (1 + drag × step) every step.
    [[nodiscard]] float drag() const { return drag_; }
    void setDrag(float drag);
    [[nodiscard]] float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    /// Debris (pieces of a break-up) counts against the world's debris budget.
    [[nodiscard]] bool isDebris() const { return isDebris_; }
    void setIsDebris(bool on);
    [[nodiscard]] bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);

    [[nodiscard]] Vector3 velocity() const;
    void setVelocity(Vector3 velocity);
    /// Radians per second about each world axis.
    [[nodiscard]] Vector3 angularVelocity() const;
    void setAngularVelocity(Vector3 velocity);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// Asleep: at rest and no longer simulated until something touches or wakes it. Frozen debris counts
    /// as asleep.
    [[nodiscard]] bool isSleeping() const;
    void WakeUp();
    void Sleep();

    void onActivate() override;
    void onDeactivate() override;
    ~RigidBody() override;
    static void describe(ClassBuilder& c);

  private:
    friend class BulletPhysics;
    void changed();
    void kinematicChanged();

    float mass_ = 1;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool isDebris_ = false;
    bool freezeRotation_ = false;
    Vector3 velocity_;        // the simulation's value after each step while linked
    Vector3 angularVelocity_; // likewise
    PhysicsLink link_;
};

} // namespace host
