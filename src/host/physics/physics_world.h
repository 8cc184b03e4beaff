#pragma once

#include "host/math/vector3.h"
#include "host/scene/frame_system.h"
#include "host/scene/ref.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace host {

class Collider;
class Component;
class RigidBody;
class SceneObject;
class World;

/// How RigidBody::AddForce applies its vector.
enum class ForceMode {
    Force,          // continuous: newtons over the next step, scaled by the step and the mass
    Acceleration,   // continuous, ignoring the mass
    Impulse,        // at once: a change of momentum
    VelocityChange, // at once: a change of velocity, ignoring the mass
};

/// What a ray cast hit.
struct RaycastHit {
    Ref<Component> collider;    // the collider that was hit
    Ref<Component> rigidBody;   // its rigid body, if it belongs to one
    Ref<SceneObject> transform; // the rigid body's object when there is one, else the collider's object
    std::string tag;            // the collider's object's tag
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

/// What the simulation holds after its last step, for benchmarks, tests of what a scene costs and the
/// desktop's figures.
struct PhysicsStats {
    int bodies = 0;           // rigid bodies in the simulation (frozen debris included)
    int awakeBodies = 0;      // dynamic bodies that the last step moved
    int debris = 0;           // bodies marked as debris, frozen or not
    int frozenDebris = 0;     // debris at rest, parked as static objects
    int pairs = 0;            // pairs of collision objects the broad phase follows
    int manifolds = 0;        // contact manifolds kept for them, touching or not
    int touchingPairs = 0;    // manifolds with contact points after the last step
    int contactPoints = 0;    // their points
    int unheardTriggers = 0;  // trigger volumes nobody hears, kept apart from each other
    int unheardTreeDepth = 0; // the depth of the tree that holds them
};

/// The backend's record of a physics component; only the backend knows what is inside.
struct PhysicsRecord;

/// A physics component's link to its record. Copies of a component start unlinked.
class PhysicsLink {
  public:
    PhysicsLink() = default;
    PhysicsLink(const PhysicsLink&) {}
    PhysicsLink& operator=(const PhysicsLink&) { return *this; }

    PhysicsRecord* record = nullptr;
};

/// The simulation behind the fixed steps. World gravity is one vector that any component may set; the
/// last writer wins. This base simulates nothing (bodies keep their poses, rays hit nothing); a scene host
/// starts with the Bullet backend from makeDefaultPhysics.
class PhysicsWorld : public FrameSystem {
  public:
    static constexpr int kDefaultDebrisBudget = 3000;

    virtual ~PhysicsWorld() = default;

    [[nodiscard]] Vector3 gravity() const { return gravity_; }
    virtual void setGravity(Vector3 gravity) { gravity_ = gravity; }

    /// One fixed step: bodies follow moved transforms, the simulation advances, poses are written back,
    /// then trigger and contact events are dispatched.
    void fixedStep(double seconds) override { (void)seconds; }

    /// The closest solid collider along the ray (triggers only when they are ray targets), up to
    /// maxDistance (no limit by default). `direction` need not be of unit length. Bodies are where the
    /// last step (or syncTransforms) left them.
    [[nodiscard]] virtual bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                                       float maxDistance = std::numeric_limits<float>::infinity()) {
        (void)origin, (void)direction, (void)hit, (void)maxDistance;
        return false;
    }

    /// Brings the simulation up to date with the scene now (new and changed components, moved
    /// transforms), as the next step would; ray casts in the same frame then see the new poses.
    virtual void syncTransforms() {}

    /// The most debris bodies (RigidBody::isDebris), whatever made them and whether moving or at rest, that
    /// the world keeps. Past it, the debris that has rested longest goes first, then the oldest moving
    /// debris: each is handed to the recycler (which fades it out and removes it) and counts no more.
    void setDebrisBudget(int budget) { debrisBudget_ = budget < 0 ? 0 : budget; }
    [[nodiscard]] int debrisBudget() const { return debrisBudget_; }

    /// What becomes of debris past the budget; without one it is removed at once.
    using Recycler = std::function<void(SceneObject&)>;
    virtual void setRecycler(Recycler recycler) { recycler_ = std::move(recycler); }

    [[nodiscard]] virtual PhysicsStats stats() const { return {}; }

    // The physics components' side: they report their life and settings here. A world without a
    // simulation links nothing, and the components keep their own values.
    virtual void attach(RigidBody& body) { (void)body; }
    virtual void detach(RigidBody& body) { (void)body; }
    /// A setting of the body changed (mass, gravity switch, kinematic, drag, rotation lock, debris).
    virtual void refresh(RigidBody& body) { (void)body; }
    virtual void attach(Collider& collider) { (void)collider; }
    virtual void detach(Collider& collider) { (void)collider; }
    /// The collider's shape, trigger flag, centre, material or ray-target flag changed.
    virtual void refresh(Collider& collider) { (void)collider; }
    // These are called for linked bodies only (a component without a record keeps its own values).
    [[nodiscard]] virtual Vector3 velocity(const RigidBody& body) const {
        (void)body;
        return {};
    }
    [[nodiscard]] virtual Vector3 angularVelocity(const RigidBody& body) const {
        (void)body;
        return {};
    }
    virtual void setVelocity(RigidBody& body, Vector3 velocity) { (void)body, (void)velocity; }
    virtual void setAngularVelocity(RigidBody& body, Vector3 velocity) { (void)body, (void)velocity; }
    virtual void addForce(RigidBody& body, Vector3 force, ForceMode mode) {
        (void)body, (void)force, (void)mode;
    }
    [[nodiscard]] virtual bool isSleeping(const RigidBody& body) const {
        (void)body;
        return false;
    }
    virtual void setSleeping(RigidBody& body, bool sleeping) { (void)body, (void)sleeping; }

  protected:
    Vector3 gravity_{0, -9.81f, 0};
    int debrisBudget_ = kDefaultDebrisBudget;
    Recycler recycler_;
};

/// The simulation every World starts with: Bullet, behind the PhysicsWorld interface.
[[nodiscard]] std::unique_ptr<PhysicsWorld> makeDefaultPhysics(World& world);

} // namespace host
