#pragma once

// Private to src/host/physics: the Bullet backend. Nothing outside this folder includes it, so no Bullet type
// reaches the rest of the host or the game.

#include "host/physics/colliders.h"
#include "host/physics/pair_index.h"
#include "host/physics/physics_world.h"
#include "host/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Transform;

/// Base of the backend's records (PhysicsLink points at one).
struct PhysicsRecord {};

namespace bullet {

struct BodyRecord;
class Broadphase;

/// Which record a collision object's user pointer holds (its user index). Its second user index is the id
/// of its collider when it has exactly one, else 0.
constexpr int kColliderOwner = 1, kBodyOwner = 2;

/// Who hears a collider's events: bits of ColliderRecord::listening, and of a collision object's third user
/// index (the union over its colliders, with kSeeding while one of them takes its pairs as they are).
constexpr int kHearsContacts = 1, kHearsTriggers = 2, kSeeding = 4;

/// One side of a trigger or contact event, captured while its components are still reachable.
struct Side {
    Ref<Component> collider;
    Ref<Component> body;
    Ref<SceneObject> object;     // the collider's object
    Ref<SceneObject> bodyObject; // the body's object (null without a body)
    std::string tag;
};

struct ColliderRecord : PhysicsRecord {
    Collider* component = nullptr; // null once it has left the simulation
    std::uint32_t id = 0;          // names the collider in pair keys; never reused within a world
    bool dead = false;             // left the simulation; freed after the next pair sweep
    bool pending = false;          // waits to be (re)placed by the next flush
    bool trigger = false;          // as last built
    bool rayTarget = false;        // as last built
    std::uint8_t listening = 0;    // kHearsContacts, kHearsTriggers: its object or its body's object listens
    bool seeding = false;          // started listening; its touching pairs are taken as already touching
    std::int64_t firstStep = -1;   // the first step whose contacts it took part in
    bool moved = false;            // a static collider that code has moved: it meets static triggers
    BodyRecord* body = nullptr;    // the body it is part of, or null when static
    std::unique_ptr<btCollisionShape> shape;
    /// Its own collision object: a static collider, or a trigger riding on a body that has solid parts.
    std::unique_ptr<btCollisionObject> own;
    btTransform local = btTransform::getIdentity(); // frame relative to its body
    Vector3 scale;                                  // the lossy scale the shape was built for
    std::size_t slot = 0;                           // in colliders_ (or dead_)
    std::size_t staticSlot = SIZE_MAX;              // in statics_ while static
    Side last;                                      // who it was, for the exits sent after it left
};

/// The listening bits a collider's collision object carries (its third user index).
inline int hearingOf(const ColliderRecord& c) {
    return c.listening | (c.seeding ? kSeeding : 0);
}

enum class Mobility { Dynamic, Kinematic, Frozen };

/// Follows the body's object: kinematic bodies read their pose here every step; dynamic bodies write
/// theirs back here after every step they were awake in.
class MotionState final : public btMotionState {
  public:
    explicit MotionState(BodyRecord& body) : body_(body) {}
    void getWorldTransform(btTransform& pose) const override;
    void setWorldTransform(const btTransform& pose) override;

  private:
    BodyRecord& body_;
};

struct BodyRecord : PhysicsRecord {
    explicit BodyRecord(RigidBody& c) : component(&c), motion(*this) {}

    RigidBody* component;
    MotionState motion;
    std::unique_ptr<btRigidBody> rb; // made by the first flush
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> parts;  // every collider of the body
    std::vector<ColliderRecord*> shaped; // the parts in the body's own shape, in compound order
    std::vector<ColliderRecord*> riders; // triggers with their own objects that follow the body
    bool dirty = false;                  // waits to be rebuilt by the next flush
    bool inWorld = false;
    bool frozen = false;    // settled debris, parked as a static object until something disturbs it
    bool debris = false;    // counted in debrisBodies_
    bool recycling = false; // handed to the recycler by the budget; counted in recyclingBodies_
    Mobility mobility = Mobility::Dynamic;
    std::uint64_t debrisSerial = 0;                    // order in which it became debris
    std::int64_t sleepingSince = -1;                   // step at which it was first seen asleep
    btTransform anchor = btTransform::getIdentity();   // where it was when it last got anywhere
    std::int64_t anchorStep = -1;                      // the step it was there (-1: not yet seen awake)
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0}; // velocities before the step
    std::int64_t preStep = -1;                         // the step they belong to
    std::int64_t enteredStep = -1;                     // the step it first took part in
    const SceneObject* group = nullptr;                // its object's parent then: the pieces of one break
    std::size_t slot = 0;                              // in bodies_
};

struct Pair {
    ColliderRecord* a;
    ColliderRecord* b;
    std::uint64_t key;
    std::int64_t lastSeen;
    std::uint32_t serial;
    bool trigger;
    bool delivered; // its entry event went out
};

struct Event {
    enum class Kind { TriggerEntry, TriggerExit, Contact };
    Kind kind;
    std::uint64_t key;
    std::uint32_t serial;
    Side a, b;
    Vector3 point;
    Vector3 normal;   // toward a
    Vector3 relative; // velocity of b relative to a at the point
};

struct MeshEntry {
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape; // unscaled; colliders wrap it with their own scale
};

} // namespace bullet

class BulletPhysics final : public PhysicsWorld {
  public:
    explicit BulletPhysics(World& world);
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;
    ~BulletPhysics() override;

    void setGravity(Vector3 gravity) override;
    void fixedStep(double seconds) override;
    [[nodiscard]] bool raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                               float maxDistance = std::numeric_limits<float>::infinity()) override;
    void syncTransforms() override;
    [[nodiscard]] PhysicsStats stats() const override;

    void attach(RigidBody& body) override;
    void detach(RigidBody& body) override;
    void refresh(RigidBody& body) override;
    void attach(Collider& collider) override;
    void detach(Collider& collider) override;
    void refresh(Collider& collider) override;
    /// The object's colliders, and those of its body, are listened to from now on.
    void listenerAdded(SceneObject& object) override;
    [[nodiscard]] Vector3 velocity(const RigidBody& body) const override;
    [[nodiscard]] Vector3 angularVelocity(const RigidBody& body) const override;
    void setVelocity(RigidBody& body, Vector3 velocity) override;
    void setAngularVelocity(RigidBody& body, Vector3 velocity) override;
    void addForce(RigidBody& body, Vector3 force, ForceMode mode) override;
    [[nodiscard]] bool isSleeping(const RigidBody& body) const override;
    void setSleeping(RigidBody& body, bool sleeping) override;

    // For the backend's own helpers (motion states, ray callbacks).
    static void writeBack(bullet::BodyRecord& body, const btTransform& pose);
    [[nodiscard]] static bullet::ColliderRecord* colliderAt(const btCollisionObject* object, int childIndex);

  private:
    using BodyRecord = bullet::BodyRecord;
    using ColliderRecord = bullet::ColliderRecord;

    [[nodiscard]] static BodyRecord* recordOf(const RigidBody& body) {
        return static_cast<BodyRecord*>(body.link_.record);
    }
    [[nodiscard]] static ColliderRecord* recordOf(const Collider& collider) {
        return static_cast<ColliderRecord*>(collider.link_.record);
    }

    // Structure (bullet_physics.cpp).
    void markPending(ColliderRecord& c);
    void markDirty(BodyRecord& b);
    void flush();
    /// The body record, built and current, for an operation on it; unfreezes frozen debris when asked.
    BodyRecord& ready(RigidBody& body, bool unfreeze);
    void place(ColliderRecord& c);
    [[nodiscard]] BodyRecord* ownerOf(const Collider& c) const;
    void claimColliders(SceneObject& object);
    void makeStatic(ColliderRecord& c);
    void dropOwnObject(ColliderRecord& c);
    void rebuild(BodyRecord& b);
    void configure(BodyRecord& b, const btTransform& pose);
    void attachRiders(BodyRecord& b, const btTransform& pose);
    void removeFromWorld(BodyRecord& b);
    void teleport(BodyRecord& b, const btTransform& pose);
    /// Follows a static collider's moved object; the first move makes it one that meets static triggers.
    void moveStatic(ColliderRecord& c, const btTransform& frame);
    /// Wakes, before the next step, the sleeping bodies whose bounds meet the object's bounds of now.
    void wakeAround(const btCollisionObject& object);
    /// Wakes what the queued bounds meet, each distinct bounds once.
    void wakeQueued();
    void syncScene(bool stepping);
    /// Whether awake debris has stayed in one place for kTrembleSeconds (and notes where it is now).
    bool trembling(BodyRecord& b) const;
    /// Makes settled debris static in place, and lets parked debris move again.
    void park(BodyRecord& b);
    void thaw(BodyRecord& b);
    /// Parked debris that a moving body strikes moves again, and so do its neighbours.
    void thawStruck();
    void enforceDebrisBudget();
    void freeDead();

    // Shapes (bullet_shapes.cpp).
    [[nodiscard]] std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vector3 scale, bool onBody);
    [[nodiscard]] bullet::MeshEntry& meshEntry(MeshKind kind);

    // Events (bullet_events.cpp).
    /// Works out who listens to the collider's events; a collider that starts to listen seeds its pairs.
    /// Returns what it hears now that it did not before.
    int updateListening(ColliderRecord& c);
    /// Writes the listening bits into the collider's collision object (its own, or its body's).
    void publishListening(ColliderRecord& c);
    void publishListening(bullet::BodyRecord& b);
    void collectContacts();
    void readManifolds();
    void notePair(ColliderRecord& a, ColliderRecord& b, const btManifoldPoint& point, bool touching);
    void sweepPairs();
    void dispatch();
    void deliver(const bullet::Event& e, bool toA);
    [[nodiscard]] static bullet::Side sideOf(const ColliderRecord& c);
    [[nodiscard]] Vector3 velocityAt(const ColliderRecord& c, const btVector3& point) const;

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<bullet::Broadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::array<std::unique_ptr<bullet::MeshEntry>, kMeshKinds.size()> meshes_; // built on first use

    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<ColliderRecord>> dead_;
    std::vector<ColliderRecord*> statics_; // colliders with no body, each its own static object
    std::vector<ColliderRecord*> pending_;
    std::vector<BodyRecord*> dirty_;
    std::vector<Transform*> moved_; // scratch: transforms seen moved in one sync pass
    // Bounds whose sleepers wake before the next step. Waking is put off until the scene's changes are
    // in, so that many objects that leave or move in one place look once at what is left, not at each
    // other (10,000 coincident colliders would otherwise cost 10,000 x 10,000 visits).
    std::vector<std::pair<btVector3, btVector3>> wakeQueue_;

    std::vector<bullet::Pair> pairs_;
    bullet::PairIndex pairIndex_;
    std::vector<bullet::Event> events_, dispatching_;
    std::vector<std::pair<Component*, HandleId>> recipients_;
    std::vector<std::pair<const btPersistentManifold*, std::uint64_t>> known_; // scratch of collectContacts
    std::vector<ColliderRecord*> seeding_;
    std::size_t listeningColliders_ = 0; // with a non-zero ColliderRecord::listening

    std::int64_t step_ = 0;
    double stepSeconds_ = 1.0 / 60;   // the length of the step under way
    std::int64_t piecesCameOut_ = -1; // the last step in which debris bodies entered the world
    bool stepping_ = false;           // inside fixedStep, where a collider placed now takes part in step_
    std::uint32_t nextColliderId_ = 1;
    std::uint32_t nextSerial_ = 1;
    std::uint64_t nextDebrisSerial_ = 1;
    int budgetFrame_ = -1;
    std::size_t debrisBodies_ = 0;    // bodies marked as debris, frozen or not
    std::size_t parkedBodies_ = 0;    // debris parked (frozen)
    std::size_t recyclingBodies_ = 0; // debris on its way out
};

} // namespace host
