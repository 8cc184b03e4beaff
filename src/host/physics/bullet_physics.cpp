#include "host/physics/bullet_physics.h"
#include "host/physics/box_overlap.h"
#include "host/physics/pair_pass.h"

#include "host/physics/broadphase.h"
#include "host/physics/contact_solver.h"
#include "host/physics/manifold_store.h"
#include "host/physics/polytope_contact.h"

#include "host/loop/time.h"
#include "host/platform/log.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <unordered_map>

namespace host {

using bullet::BodyRecord;
using bullet::ColliderRecord;
using bullet::Mobility;

namespace {

// Collision groups. Each collision object is in one of the groups but kRayTarget (plus kRayTarget for
// triggers that rays hit); the masks decide which pairs Bullet looks at: triggers meet everything that
// moves, static things meet only what moves, kinematic solids meet dynamic bodies, triggers and parked
// debris (which they push).
constexpr int kDynamic = 1, kStatic = 2, kKinematic = 4, kStaticTrigger = 8, kMovingTrigger = 16,
              kRayTarget = 32, kParked = 64;
constexpr int kEverything = kDynamic | kStatic | kKinematic | kStaticTrigger | kMovingTrigger | kParked;

int maskFor(int group) {
    switch (group & ~kRayTarget) {
    case kDynamic:
        return kEverything;
    case kStatic:
        return kDynamic | kMovingTrigger;
    case kKinematic:
        return kDynamic | kStaticTrigger | kMovingTrigger | kParked;
    case kParked: // as static, but kinematic bodies push it
        return kDynamic | kKinematic | kMovingTrigger;
    case kStaticTrigger:
        return kDynamic | kKinematic | kMovingTrigger;
    default:
        return kEverything;
    }
}

// Debris below these speeds (m/s, rad/s) for the settle time is at rest and is parked: a static object in
// place, out of the solver and out of the islands, so that one restless piece does not keep a whole heap
// awake. A body that strikes parked debris faster than the thaw speed sets it moving again. Thin pieces
// rock about their edges for a while, hence the angular threshold above Bullet's 1 rad/s; a piece that
// slides at more than half a metre a second is still under way.
constexpr btScalar kRestLinear = 0.5f, kRestAngular = 2.0f;
constexpr btScalar kSettleSeconds = 0.5f;
constexpr btScalar kThawSpeed = 1.5f;
// Debris that stays this near where it was, turned this little, for this long, is at rest however fast the
// solver shakes it: a piece caught between parked debris with too little room trembles in place for good.
constexpr btScalar kTrembleDrift = 0.1f, kTrembleTurn = 0.5f;
constexpr double kTrembleSeconds = 1.0;
// Whether a pair with a trigger on one side is nobody's business. Such a pair has no collision response,
// so it matters only to a listener: where neither side hears triggers (the listening bits are in each
// collision object's third user index), Bullet keeps neither a pair nor a manifold for it, as solid pairs
// that nobody hears cost no event. The broad phase keeps most such volumes from meeting at all (see
// Broadphase); this refuses the rest, and the pairs of a collider that no longer hears.
bool unheardTrigger(const btCollisionObject* a, const btCollisionObject* b) {
    if (a->hasContactResponse() && b->hasContactResponse()) return false;
    return !bullet::hearsTriggers(*a) && !bullet::hearsTriggers(*b);
}

class PairFilter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
            (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
            return false;
        return !unheardTrigger(static_cast<const btCollisionObject*>(p0->m_clientObject),
                               static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// A pair that stops being heard frees its algorithm and manifold at the next step; one whose side starts
// to listen is processed in that step even between two sleepers, so that it takes what it touches as
// touching already.
btOverlapFilterCallback* pairFilter() {
    static PairFilter filter; // stateless
    return &filter;
}

// Whether two debris bodies are pieces of one break in the step they come out in: bodies under one parent
// that enter the world together. They are cut a hair apart, or touch where the model's parts met, and each
// carries the push that parts it from the rest; contacts between them in that first step cost as much as
// the whole flight's and only push apart pieces that are parting anyway. From the next step on they meet
// as any two bodies do.
bool piecesComingOut(const btCollisionObject* a, const btCollisionObject* b, std::int64_t step) {
    if (a->getUserIndex() != bullet::kBodyOwner || b->getUserIndex() != bullet::kBodyOwner) return false;
    const auto* x = static_cast<const bullet::BodyRecord*>(a->getUserPointer());
    const auto* y = static_cast<const bullet::BodyRecord*>(b->getUserPointer());
    return x->enteredStep == step && y->enteredStep == step && x->debris && y->debris && x->group &&
           x->group == y->group;
}

class Dispatcher final : public btCollisionDispatcher {
  public:
    Dispatcher(btCollisionConfiguration* config, const std::int64_t& step, const std::int64_t& piecesCameOut)
        : btCollisionDispatcher(config), step_(step), piecesCameOut_(piecesCameOut), polytopes_(*config) {
        setNearCallback(nearCallback);
        polytopes_.registerWith(*this);
    }
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (unheardTrigger(a, b)) return false;
        if ((a->getUserIndex3() | b->getUserIndex3()) & bullet::kSeeding)
            return a->checkCollideWith(b) && b->checkCollideWith(a);
        return btCollisionDispatcher::needsCollision(a, b);
    }
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        bounds_.beginPass(); // the poses of the last pass are gone
        if (info.m_deterministicOverlappingPairs || dispatcher != this) {
            btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
            return;
        }
        bullet::dispatchPairs(pairs->getOverlappingPairArray(), *this, info);
    }

    // As Bullet's own, from the store instead of its pool and the general allocator: the same thresholds,
    // the same place in the list of manifolds, which the solver follows.
    btPersistentManifold* getNewManifold(const btCollisionObject* a, const btCollisionObject* b) override {
        const btScalar breaking =
            (m_dispatcherFlags & CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD)
                ? btMin(a->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold),
                        b->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold))
                : gContactBreakingThreshold;
        const btScalar processing =
            btMin(a->getContactProcessingThreshold(), b->getContactProcessingThreshold());
        auto* manifold = new (manifolds_.allocate()) btPersistentManifold(a, b, 0, breaking, processing);
        manifold->m_index1a = m_manifoldsPtr.size();
        m_manifoldsPtr.push_back(manifold);
        return manifold;
    }
    void releaseManifold(btPersistentManifold* manifold) override {
        clearManifold(manifold);
        const int index = manifold->m_index1a;
        m_manifoldsPtr.swap(index, m_manifoldsPtr.size() - 1);
        m_manifoldsPtr[index]->m_index1a = index;
        m_manifoldsPtr.pop_back();
        manifold->~btPersistentManifold();
        manifolds_.free(manifold);
    }

  private:
    // The points a pair kept from earlier steps, which the narrow phase would have let go.
    static void forgetContacts(btBroadphasePair& pair) {
        if (!pair.m_algorithm) return;
        static thread_local btManifoldArray manifolds;
        manifolds.resizeNoInitialize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
            if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
    }

    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (pair.m_algorithm && unheardTrigger(a, b)) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
            bullet::PairMemo::forget(pair);
            return;
        }
        // Pairs at rest are skipped by the narrow phase anyway.
        auto& self = static_cast<Dispatcher&>(dispatcher);
        if ((a->isActive() || b->isActive()) &&
            (self.bounds_.apart(*a, *b) || self.comingOutTogether(a, b))) {
            // Most pairs set aside stay apart for many steps: their algorithm and manifold, scattered in
            // memory, are read once, when the pair is first set aside.
            if (!bullet::PairMemo::clearAndApart(pair)) {
                forgetContacts(pair);
                bullet::PairMemo::setClearAndApart(pair);
            }
            return;
        }
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        bullet::PairMemo::tested(pair);
    }

    // Checked first, so that the steps in which no pieces came out read no body records here.
    bool comingOutTogether(const btCollisionObject* a, const btCollisionObject* b) const {
        return piecesCameOut_ == step_ && piecesComingOut(a, b, step_);
    }

    const std::int64_t& step_;          // the backend's count of steps
    const std::int64_t& piecesCameOut_; // the last step in which debris bodies entered the world
    bullet::OrientedBounds bounds_;
    bullet::PolytopeAlgorithms polytopes_;
    bullet::ManifoldStore manifolds_; // outlives the world's manifolds: the world goes first
};

// Bullet takes predictive contact manifolds (for continuous collision) from its pool while the pool lasts
// and from the general allocator after that, and releases them only at the start of the next step: those of
// the last step are released here, however many there are, while the dispatcher that made them is alive.
//
// Bullet finds a body it removes by searching its array of moving bodies, so thousands leaving in one frame
// cost thousands times thousands. Here each body's place in that array is known, and removal does what
// Bullet's does from there (the last entry takes its place), so the array's order, which the simulation
// follows, is the same.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    DynamicsWorld(const DynamicsWorld&) = delete;
    DynamicsWorld& operator=(const DynamicsWorld&) = delete;
    ~DynamicsWorld() override { releasePredictiveContacts(); }

    void addRigidBody(btRigidBody* body) override {
        const int slot = m_nonStaticRigidBodies.size();
        btDiscreteDynamicsWorld::addRigidBody(body);
        noteSlot(body, slot);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        const int slot = m_nonStaticRigidBodies.size();
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        noteSlot(body, slot);
    }
    void removeRigidBody(btRigidBody* body) override {
        if (const auto it = slots_.find(body); it != slots_.end()) {
            const int slot = it->second, last = m_nonStaticRigidBodies.size() - 1;
            slots_.erase(it);
            if (slot != last) {
                m_nonStaticRigidBodies.swap(slot, last);
                slots_[m_nonStaticRigidBodies[slot]] = slot;
            }
            m_nonStaticRigidBodies.pop_back();
        }
        btCollisionWorld::removeCollisionObject(body);
    }

  private:
    // Bullet appends the bodies that are not static; static ones stay out of the array.
    void noteSlot(btRigidBody* body, int slot) {
        if (m_nonStaticRigidBodies.size() == slot) return;
        [[maybe_unused]] const bool added = slots_.emplace(body, slot).second;
        assert(added && "a body is in the world once");
    }

    std::unordered_map<const btRigidBody*, int> slots_; // each moving body's index in m_nonStaticRigidBodies
};

using bullet::kBodyOwner;
using bullet::kColliderOwner;

btVector3 bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Scale is left out, since a Bullet transform is meant to be rigid; it goes into the shapes
// through makeShape instead.
btTransform poseOf(const Transform& t) {
    const Quaternion q = t.rotation();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(t.position()));
}
// The frame of a collider's shape: its object's pose moved by the scaled centre.
btTransform frameOf(const Collider& c) {
    const Transform& t = c.transform();
    const Quaternion q = t.rotation();
    // Scale comes first, then rotation, then position. An object at (10, 0, 0) with scale 2,
    // turned 180° about y, puts a centre of (1, 0, 0) at (2, 0, 0), then (-2, 0, 0), and in the
    // end at (8, 0, 0).
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w),
                       bt(t.position() + q * scale(t.lossyScale(), c.center())));
}

// Whether a pose read back from a transform is where the object already is (a transform that was written
// without moving, or a new one whose first pose was taken when it was built).
bool samePose(const btTransform& a, const btTransform& b) {
    // Position is compared exactly, so the smallest shift counts as a move. Rotation needs a
    // tolerance, because Bullet stores a matrix and the quaternion read back from it differs by
    // rounding.
    if (a.getOrigin() != b.getOrigin()) return false;
    const btScalar d = a.getRotation().dot(b.getRotation());
    // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
    // half the angle between the two, so this limit lets through about 0.16 degrees.
    return std::abs(d) >= btScalar(1 - 1e-6);
}

// Whether a kinematic body's new pose is farther from its last one than the body is large.
bool isJump(const btRigidBody& rb, const btTransform& pose) {
    btVector3 lo, hi;
    rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    // Size is the diagonal of the unrotated bounds: for a unit cube about 1.73, so a move of 1.5
    // is swept as motion while one of 2 is a jump. The floor of 0.1 keeps very small shapes from
    // jumping at each slight move.
    const btScalar size = (hi - lo).length();
    return pose.getOrigin().distance(rb.getWorldTransform().getOrigin()) > std::max(size, btScalar(0.1));
}

bool sameScale(Vector3 a, Vector3 b) {
    return std::abs(a.x - b.x) <= 1e-6f && std::abs(a.y - b.y) <= 1e-6f && std::abs(a.z - b.z) <= 1e-6f;
}

// Velocity is divided by (1 + drag × step) every step; Bullet multiplies it by (1 - damping)^step.
btScalar dampingFor(float drag) {
    // Written so that zero, negative and NaN drag all give no damping.
    if (!(drag > 0)) return 0;
    const double dt = Time::kFixedStep;
    // Solves (1 - d)^dt = 1 / (1 + drag × dt) for d. With a step of 0.02 and drag 1, d = 1 -
    // 1.02^-50, about 0.63, and one step then scales the velocity by 0.37^0.02, which is 1 / 1.02
    // as wanted.
    return btScalar(1 - std::pow(1 + double(drag) * dt, -1 / dt));
}

// Averages, as a sandbox built from authored materials expects (Bullet multiplies by default).
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Friction of 0.2 against 0.6 gives 0.4, where a product would give 0.12.
    return (a->getFriction() + b->getFriction()) / 2;
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) / 2;
}

} // namespace

std::unique_ptr<PhysicsWorld> makeDefaultPhysics(World& world) {
    return std::make_unique<BulletPhysics>(world);
}

// ---- motion states ----------------------------------------------------------------------------------------

void bullet::MotionState::getWorldTransform(btTransform& pose) const {
    // Bullet asks for this when the body is constructed and, for an awake kinematic body, in each
    // step. That is how a kinematic body picks up the pose set in the scene, and Bullet works out
    // its velocity from the difference to the previous pose.
    pose = poseOf(body_.component->transform());
}

void bullet::MotionState::setWorldTransform(const btTransform& pose) {
    BulletPhysics::writeBack(body_, pose);
}

void BulletPhysics::writeBack(BodyRecord& b, const btTransform& pose) {
    // For kinematic and frozen bodies the scene decides the pose; writing Bullet's copy back would
    // overwrite what code has just set.
    if (b.mobility != Mobility::Dynamic) return;
    const btQuaternion q = pose.getRotation();
    b.component->transform().setPoseFromSimulation(vec(pose.getOrigin()),
                                                   Quaternion(q.x(), q.y(), q.z(), q.w()));
    // The component's copies outlive this record: if the component is attached again, rebuild
    // starts the new Bullet body with them.
    b.component->velocity_ = vec(b.rb->getLinearVelocity());
    b.component->angularVelocity_ = vec(b.rb->getAngularVelocity());
}

// Turns what Bullet reports, an object and perhaps a child index, into a collider record. The user
// index says which type the user pointer has, so it must be tested before the cast. Null comes
// back for an untagged object, a body without shapes, or a child index outside the compound.
ColliderRecord* BulletPhysics::colliderAt(const btCollisionObject* object, int childIndex) {
    if (object->getUserIndex() == kColliderOwner)
        return static_cast<ColliderRecord*>(object->getUserPointer());
    if (object->getUserIndex() != kBodyOwner) return nullptr;
    const auto* b = static_cast<const BodyRecord*>(object->getUserPointer());
    // Without a compound there is at most one shape and the index is ignored. With one, the index
    // fits shaped because rebuild adds the children in that order.
    if (!b->compound) return b->shaped.empty() ? nullptr : b->shaped.front();
    return childIndex >= 0 && std::size_t(childIndex) < b->shaped.size() ? b->shaped[std::size_t(childIndex)]
                                                                         : nullptr;
}

// ---- life of the world ------------------------------------------------------------------------------------

namespace {
// Bullet's pools of contact manifolds and collision algorithms are written through when they are made, so
// each slot costs memory from the start (4,096 of each by default: 4.4 MB). A game scene uses a few hundred
// algorithms; past the pool, Bullet takes more from the general allocator as it needs them. Manifolds come
// from the dispatcher's own store (ManifoldStore), which grows as the scene needs.
btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1; // the dispatcher keeps its manifolds itself
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}
} // namespace

BulletPhysics::BulletPhysics(World& world)
    : world_(world), config_(std::make_unique<btDefaultCollisionConfiguration>(collisionPools())),
      dispatcher_(std::make_unique<Dispatcher>(config_.get(), step_, piecesCameOut_)),
      broadphase_(std::make_unique<bullet::Broadphase>(pairFilter())),
      solver_(std::make_unique<bullet::ContactSolver>()),
      dynamics_(std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                config_.get())) {
    // Only awake objects need fresh bounds each step; whatever moves a sleeping or static object updates
    // its bounds itself.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setGravity(bt(gravity_));
    // Process-wide in Bullet; every world of this program combines materials the same way.
    gCalculateCombinedFrictionCallback = averageFriction;
    gCalculateCombinedRestitutionCallback = averageRestitution;
}

BulletPhysics::~BulletPhysics() {
    // Whatever is still linked (the world is being replaced while objects live) is cut loose; Bullet's
    // objects leave its world before the world goes.
    for (auto& b : bodies_) {
        // With the link gone, a component that outlives this world finds no record when it is
        // detached later, and detach returns at once.
        b->component->link_.record = nullptr;
        removeFromWorld(*b);
    }
    for (auto& c : colliders_) {
        c->component->link_.record = nullptr;
        // removeFromWorld above has already released the riders' objects, so what is still in own
        // here belongs to static colliders.
        if (c->own) dynamics_->removeCollisionObject(c->own.get());
    }
    bodies_.clear();
    colliders_.clear();
    dead_.clear();
}

void BulletPhysics::setGravity(Vector3 gravity) {
    PhysicsWorld::setGravity(gravity);
    dynamics_->setGravity(bt(gravity));
    // Bullet passes new gravity to awake bodies only; sleeping ones must fall the new way when they wake.
    for (auto& b : bodies_)
        if (b->rb && b->component->useGravity_) b->rb->setGravity(bt(gravity));
}

// ---- attaching and detaching ------------------------------------------------------------------------------

void BulletPhysics::attach(RigidBody& c) {
    // Attaching a linked component again changes nothing; a second record would leave the first
    // one orphaned in the list.
    if (c.link_.record) return;
    auto made = std::make_unique<BodyRecord>(c);
    BodyRecord& b = *made;
    // The record's own index in bodies_, so that detach can take it out without a search. Whoever
    // moves a record must update it.
    b.slot = bodies_.size();
    if (c.isDebris_) {
        // Serials grow in the order bodies became debris; the debris budget removes the lowest
        // first.
        b.debrisSerial = nextDebrisSerial_++;
        b.debris = true;
        ++debrisBodies_;
    }
    c.link_.record = &b;
    bodies_.push_back(std::move(made));
    // No Bullet object is made yet. Several changes before the next flush thus cost a single
    // build.
    markDirty(b);
    // Colliders linked earlier below this object may be static or belong to a body further up;
    // placing them again finds their new owner.
    claimColliders(c.object());
}

// Walks down the tree but stops at a child with a linked body of its own, since ownerOf picks the
// nearest body. In car (body) > wheel > turret (body) > barrel, attaching the car queues the
// wheel's collider and leaves those of the turret and barrel alone.
void BulletPhysics::claimColliders(SceneObject& object) {
    for (const auto& comp : object.components())
        if (auto* collider = dynamic_cast<Collider*>(comp.get()); collider && collider->link_.record)
            markPending(*recordOf(*collider));
    for (SceneObject* child : object.transform().children()) {
        bool ownBody = false;
        for (const auto& comp : child->components())
            if (auto* body = dynamic_cast<RigidBody*>(comp.get()); body && body->link_.record) ownBody = true;
        if (!ownBody) claimColliders(*child);
    }
}

void BulletPhysics::detach(RigidBody& c) {
    BodyRecord* b = recordOf(c);
    if (!b) return;
    c.link_.record = nullptr;
    if (b->debris) --debrisBodies_;
    if (b->frozen) --parkedBodies_;
    if (b->recycling) --recyclingBodies_;
    if (b->inWorld) wakeAround(*b->rb);
    removeFromWorld(*b);
    for (ColliderRecord* part : b->parts) {
        part->body = nullptr;
        if (part->own) {
            dynamics_->removeCollisionObject(part->own.get());
            part->own.reset();
        }
        markPending(*part); // to an outer body, or static
    }
    std::erase(dirty_, b);
    const std::size_t slot = b->slot;
    if (slot + 1 != bodies_.size()) {
        std::swap(bodies_[slot], bodies_.back());
        bodies_[slot]->slot = slot;
    }
    bodies_.pop_back();
}

void BulletPhysics::attach(Collider& c) {
    if (c.link_.record) return;
    auto made = std::make_unique<ColliderRecord>();
    ColliderRecord& rec = *made;
    rec.component = &c;
    // Ids count up and are not reused, so unlike an address an id does not pass to a later
    // collider.
    rec.id = nextColliderId_++;
    rec.slot = colliders_.size();
    c.link_.record = &rec;
    colliders_.push_back(std::move(made));
    markPending(rec);
}

void BulletPhysics::detach(Collider& c) {
    ColliderRecord* rec = recordOf(c);
    if (!rec) return;
    c.link_.record = nullptr;
    if (rec->seeding) std::erase(seeding_, rec);
    if (rec->listening) --listeningColliders_;
    // Taken while body and component are still set; both are cleared further down.
    rec->last = sideOf(*rec);
    if (rec->own) wakeAround(*rec->own);
    if (BodyRecord* b = rec->body) {
        if (b->inWorld) wakeAround(*b->rb);
        // The body stays dirty until the next flush, and until then its shape and its shaped list
        // can still refer to this record. That is another reason why the record outlives this
        // call.
        std::erase(b->parts, rec);
        if (rec->own) std::erase(b->riders, rec);
        markDirty(*b);
        rec->body = nullptr;
    }
    dropOwnObject(*rec);
    // Tells flush and rays to skip the record; component is null from here on and must not be
    // followed.
    rec->dead = true;
    rec->component = nullptr;
    // Kept until the next pair sweep, which sends the exits of the triggers it was in.
    const std::size_t slot = rec->slot;
    // Moved out before the last record takes the slot, as that assignment would otherwise free it.
    std::unique_ptr<ColliderRecord> owned = std::move(colliders_[slot]);
    if (slot + 1 != colliders_.size()) {
        colliders_[slot] = std::move(colliders_.back());
        colliders_[slot]->slot = slot;
    }
    colliders_.pop_back();
    owned->slot = dead_.size();
    dead_.push_back(std::move(owned));
}

void BulletPhysics::refresh(RigidBody& c) {
    BodyRecord* b = recordOf(c);
    if (!b) return;
    if (c.isDebris_ && b->debrisSerial == 0) b->debrisSerial = nextDebrisSerial_++;
    if (!c.isDebris_ && b->frozen) {
        b->frozen = false;
        --parkedBodies_;
    }
    if (!c.isDebris_ && b->recycling) {
        b->recycling = false; // still fading, but no longer debris
        --recyclingBodies_;
    }
    if (c.isDebris_ != b->debris) {
        b->debris = c.isDebris_;
        debrisBodies_ += b->debris ? 1 : -1;
    }
    markDirty(*b);
}

void BulletPhysics::refresh(Collider& c) {
    // Any changed property goes through place, which rebuilds the whole owning body or the static
    // object.
    if (ColliderRecord* rec = recordOf(c)) markPending(*rec);
}

void BulletPhysics::listenerAdded(SceneObject& object) {
    // The broad phase made no pairs for triggers nobody heard: what starts to hear triggers is put in
    // again, so that it pairs with what it overlaps now.
    const auto refresh = [this](btCollisionObject* o) {
        if (o && o->getBroadphaseHandle()) dynamics_->refreshBroadphaseProxy(o);
    };
    for (const auto& comp : object.components()) {
        if (auto* collider = dynamic_cast<Collider*>(comp.get()); collider && collider->link_.record) {
            ColliderRecord& c = *recordOf(*collider);
            if ((updateListening(c) & bullet::kHearsTriggers) == 0) continue;
            publishListening(c);
            refresh(c.own.get());
            if (c.body && c.body->inWorld && !c.own) refresh(c.body->rb.get());
        } else if (auto* body = dynamic_cast<RigidBody*>(comp.get()); body && body->link_.record) {
            BodyRecord& b = *recordOf(*body);
            int gained = 0;
            for (ColliderRecord* part : b.parts)
                gained |= updateListening(*part);
            if ((gained & bullet::kHearsTriggers) == 0) continue;
            publishListening(b);
            if (b.inWorld) refresh(b.rb.get());
            for (ColliderRecord* rider : b.riders)
                refresh(rider->own.get());
        }
    }
}

// The flag keeps a record from being queued twice. Detaching does not take a collider out of
// pending_; it stays allocated as a dead record, and flush passes over it.
void BulletPhysics::markPending(ColliderRecord& c) {
    if (c.pending) return;
    c.pending = true;
    pending_.push_back(&c);
}

// Unlike colliders, a detached body is freed at once, so detach has to erase it from this queue.
void BulletPhysics::markDirty(BodyRecord& b) {
    if (b.dirty) return;
    b.dirty = true;
    dirty_.push_back(&b);
}

// ---- building ---------------------------------------------------------------------------------------------

void BulletPhysics::flush() {
    // Repeats because each half can feed the other: placing a collider dirties its body, and
    // detaching a destroyed body makes its colliders pending. Colliders go first, so that a body
    // which gained five parts is rebuilt once with all five.
    while (!pending_.empty() || !dirty_.empty()) {
        std::vector<ColliderRecord*> colliders;
        // Swapped into a local list, since place and detach push onto the member queues while this
        // one is walked.
        colliders.swap(pending_);
        for (ColliderRecord* c : colliders) {
            if (c->dead) continue;
            // Cleared before the work, so that the record can be queued again in the course of it.
            c->pending = false;
            if (c->component->destroyed())
                detach(*c->component);
            else
                place(*c);
        }
        std::vector<BodyRecord*> bodies;
        bodies.swap(dirty_);
        for (BodyRecord* b : bodies) {
            b->dirty = false;
            if (b->component->destroyed())
                detach(*b->component);
            else
                rebuild(*b);
        }
    }
}

// Finds the nearest linked body on the collider's own object or an ancestor; a body component that
// isn't attached is passed over. Null means the collider is static.
BulletPhysics::BodyRecord* BulletPhysics::ownerOf(const Collider& c) const {
    for (SceneObject* o = &c.object(); o; o = o->transform().parent())
        for (const auto& comp : o->components())
            if (auto* body = dynamic_cast<RigidBody*>(comp.get()); body && body->link_.record)
                return recordOf(*body);
    return nullptr;
}

void BulletPhysics::place(ColliderRecord& c) {
    BodyRecord* owner = ownerOf(*c.component);
    if (owner != c.body) {
        if (c.body) {
            // The old body is marked dirty because its shape still contains this collider until it
            // is rebuilt.
            std::erase(c.body->parts, &c);
            std::erase(c.body->riders, &c);
            markDirty(*c.body);
        }
        c.body = owner;
        if (owner) owner->parts.push_back(&c);
    }
    if (owner) {
        // Covers a formerly static collider and a rider alike. A rider stays listed in riders with
        // an empty own, which removeFromWorld allows for; the rebuild makes its object anew.
        dropOwnObject(c);
        markDirty(*owner);
    } else {
        makeStatic(c);
    }
}

void BulletPhysics::dropOwnObject(ColliderRecord& c) {
    if (!c.own) return;
    dynamics_->removeCollisionObject(c.own.get());
    c.own.reset();
    // SIZE_MAX marks an object that is not in statics_, as with riders. Otherwise the last entry
    // fills the gap and must learn its new slot.
    if (c.staticSlot != SIZE_MAX) {
        const std::size_t slot = c.staticSlot;
        if (slot + 1 != statics_.size()) {
            statics_[slot] = statics_.back();
            statics_[slot]->staticSlot = slot;
        }
        statics_.pop_back();
        c.staticSlot = SIZE_MAX;
    }
}

void BulletPhysics::makeStatic(ColliderRecord& c) {
    Collider& collider = *c.component;
    dropOwnObject(c);
    // Kept for syncScene, which compares it with the current scale to see when the shape has to be
    // made again.
    c.scale = collider.transform().lossyScale();
    c.trigger = collider.isTrigger_;
    c.rayTarget = collider.rayTarget_;
    c.shape = makeShape(collider, c.scale, false);
    // Without a shape there is no Bullet object and no entry in statics_; a later refresh tries
    // again.
    if (!c.shape) return;
    c.own = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.own;
    o.setCollisionShape(c.shape.get());
    o.setWorldTransform(frameOf(collider));
    // With no contact response Bullet still finds the pairs of a trigger, but pushes nothing
    // apart.
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                        (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    o.setFriction(collider.friction_);
    o.setRestitution(collider.bounciness_);
    o.setUserPointer(&c);
    o.setUserIndex(kColliderOwner);
    o.setUserIndex2(int(c.id));
    // Set once, to the first step the collider takes part in. With step_ at 7, one built between
    // steps gets 8; fixedStep raises step_ to 8 before its own flush, so one built there gets 8
    // too.
    if (c.firstStep < 0) c.firstStep = stepping_ ? step_ : step_ + 1;
    updateListening(c);
    publishListening(c);
    // A collider that code moves is a moving one: awake, so that the narrow phase looks at its pairs, and
    // in a group that meets static triggers (and, for a trigger, static solids).
    o.setActivationState(c.moved ? ACTIVE_TAG : ISLAND_SLEEPING);
    const int group = c.trigger
                          ? ((c.moved ? kMovingTrigger : kStaticTrigger) | (c.rayTarget ? kRayTarget : 0))
                          : (c.moved ? kKinematic : kStatic);
    dynamics_->addCollisionObject(&o, group, maskFor(group));
    c.staticSlot = statics_.size();
    statics_.push_back(&c);
    // Bullet pairs nothing with two sleepers: a trigger switched on around resting bodies wakes them, so
    // that it sees them enter.
    if (c.trigger) wakeAround(o);
}

// Takes the body out but keeps b.rb, so its velocities survive a rebuild. The riders' objects are
// destroyed and made again by attachRiders.
void BulletPhysics::removeFromWorld(BodyRecord& b) {
    if (b.inWorld) {
        dynamics_->removeRigidBody(b.rb.get());
        b.inWorld = false;
    }
    for (ColliderRecord* rider : b.riders)
        if (rider->own) {
            dynamics_->removeCollisionObject(rider->own.get());
            rider->own.reset();
        }
    b.riders.clear();
}

void BulletPhysics::rebuild(BodyRecord& b) {
    RigidBody& body = *b.component;
    removeFromWorld(b);
    const btTransform pose = poseOf(body.transform());

    std::vector<ColliderRecord*> solids, triggers;
    for (ColliderRecord* p : b.parts) {
        const Collider& c = *p->component;
        p->scale = c.transform().lossyScale();
        p->trigger = c.isTrigger_;
        p->rayTarget = c.rayTarget_;
        p->shape = makeShape(c, p->scale, true);
        p->local = pose.inverseTimes(frameOf(c));
        if (p->firstStep < 0) p->firstStep = stepping_ ? step_ : step_ + 1;
        updateListening(*p);
        if (p->shape) (p->trigger ? triggers : solids).push_back(p);
    }
    // The body's own shape is its solid parts; a body of triggers only is a trigger itself. Triggers
    // beside solid parts ride along as objects of their own.
    const bool triggerOnly = solids.empty() && !triggers.empty();
    b.shaped = triggerOnly ? triggers : solids;
    if (!triggerOnly) b.riders = triggers;

    std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
    btCollisionShape* shape = nullptr;
    if (b.shaped.size() == 1 && &b.shaped.front()->component->object() == &body.object() &&
        b.shaped.front()->component->center() == Vector3::zero()) {
        shape = b.shaped.front()->shape.get();
    } else {
        b.compound = std::make_unique<btCompoundShape>(b.shaped.size() > 8);
        for (ColliderRecord* p : b.shaped)
            b.compound->addChildShape(p->local, p->shape.get());
        shape = b.compound.get();
    }

    if (!b.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(1, &b.motion, shape);
        b.rb = std::make_unique<btRigidBody>(info);
        b.rb->setUserPointer(&b);
        b.rb->setUserIndex(kBodyOwner);
        b.rb->setLinearVelocity(bt(body.velocity_));
        b.rb->setAngularVelocity(bt(body.angularVelocity_));
        b.enteredStep = stepping_ ? step_ : step_ + 1;
        b.group = body.object().transform().parent();
        if (body.isDebris_) piecesCameOut_ = std::max(piecesCameOut_, b.enteredStep);
    } else {
        b.rb->setCollisionShape(shape);
    }
    b.rb->setUserIndex2(!b.compound && !b.shaped.empty() ? int(b.shaped.front()->id) : 0);
    // The pair filter reads the listening bits when the objects go in.
    publishListening(b);
    configure(b, pose);
    attachRiders(b, pose);
    // The old compound's children were the old part shapes, already replaced; nothing refers to it now.
    oldCompound.reset();
}

void BulletPhysics::configure(BodyRecord& b, const btTransform& pose) {
    RigidBody& body = *b.component;
    btRigidBody& rb = *b.rb;
    const bool triggerOnly = !b.shaped.empty() && b.shaped.front()->trigger;
    b.mobility = b.frozen ? Mobility::Frozen : body.isKinematic_ ? Mobility::Kinematic : Mobility::Dynamic;

    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    int group = kDynamic;
    switch (b.mobility) {
    case Mobility::Frozen:
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        body.velocity_ = body.angularVelocity_ = {};
        group = kParked;
        break;
    case Mobility::Kinematic:
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
        group = kKinematic;
        break;
    case Mobility::Dynamic: {
        const btScalar mass = std::max(body.mass_, 1e-6f);
        btVector3 inertia(0, 0, 0);
        rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
        rb.setMassProps(mass, inertia);
        if (rb.getActivationState() == DISABLE_DEACTIVATION || rb.getActivationState() == ISLAND_SLEEPING)
            rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
        break;
    }
    }
    if (triggerOnly) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        group = b.mobility == Mobility::Frozen ? kStaticTrigger : kMovingTrigger;
        for (const ColliderRecord* p : b.shaped)
            if (p->rayTarget) group |= kRayTarget;
    }
    rb.setCollisionFlags(flags);
    rb.updateInertiaTensor();
    // Continuous collision for a body that moves more than its own half thickness in one step, so that
    // fast pieces and thin ones do not pass through walls. Slower bodies pay only a comparison. Each sweep
    // goes through the broadphase, which a burst of debris makes costly: a piece sweeps only past its
    // whole thickness, since short of that it still overlaps at the end of the step what it met.
    btScalar thinnest = 0;
    if (b.mobility == Mobility::Dynamic && !triggerOnly && !b.shaped.empty()) {
        btVector3 lo, hi;
        rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * btScalar(0.5);
        thinnest = std::min(half.x(), std::min(half.y(), half.z()));
    }
    if (body.isDebris_) rb.setSleepingThresholds(kRestLinear, kRestAngular);
    rb.setCcdMotionThreshold(body.isDebris_ ? 2 * thinnest : thinnest);
    rb.setCcdSweptSphereRadius(thinnest * btScalar(0.8));
    rb.setDamping(dampingFor(body.drag_), dampingFor(body.angularDrag_));
    rb.setAngularFactor(body.freezeRotation_ ? 0 : 1);
    const Collider* material = b.shaped.empty() ? nullptr : b.shaped.front()->component;
    rb.setFriction(material ? material->friction_ : btScalar(0.6));
    rb.setRestitution(material ? material->bounciness_ : 0);
    rb.setFlags(body.useGravity_ ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                 : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    dynamics_->addRigidBody(&rb, group, b.shaped.empty() ? 0 : maskFor(group));
    // After adding: Bullet gives every added body the world's gravity.
    rb.setGravity(body.useGravity_ ? bt(gravity_) : btVector3(0, 0, 0));
    b.inWorld = true;
}

void BulletPhysics::attachRiders(BodyRecord& b, const btTransform& pose) {
    for (ColliderRecord* rider : b.riders) {
        rider->own = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *rider->own;
        o.setCollisionShape(rider->shape.get());
        o.setWorldTransform(pose * rider->local);
        o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                            btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o.setUserPointer(rider);
        o.setUserIndex(kColliderOwner);
        o.setUserIndex2(int(rider->id));
        // A trigger never meets the body it rides on, nor the body's other triggers.
        o.setIgnoreCollisionCheck(b.rb.get(), true);
        for (ColliderRecord* other : b.riders)
            if (other != rider && other->own) o.setIgnoreCollisionCheck(other->own.get(), true);
        o.setUserIndex3(bullet::hearingOf(*rider));
        const int group = kMovingTrigger | (rider->rayTarget ? kRayTarget : 0);
        dynamics_->addCollisionObject(&o, group, maskFor(group));
    }
}

// ---- following the scene ----------------------------------------------------------------------------------

void BulletPhysics::wakeAround(const btCollisionObject& object) {
    // Bullet leaves bodies asleep when what they rest on goes away or moves; they would hang in the air.
    const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    // An object outside the world has no proxy. Callers must therefore ask before they remove an
    // object and after they add one.
    if (!proxy) return;
    // The bounds are copied, so they stay good when the object is gone by the time the queue is
    // worked off.
    wakeQueue_.emplace_back(proxy->m_aabbMin, proxy->m_aabbMax);
}

void BulletPhysics::wakeQueued() {
    if (wakeQueue_.empty()) return;
    const auto less = [](const std::pair<btVector3, btVector3>& a, const std::pair<btVector3, btVector3>& b) {
        for (int i = 0; i < 3; ++i) {
            if (a.first[i] != b.first[i]) return a.first[i] < b.first[i];
            if (a.second[i] != b.second[i]) return a.second[i] < b.second[i];
        }
        return false;
    };
    std::sort(wakeQueue_.begin(), wakeQueue_.end(), less);
    wakeQueue_.erase(std::unique(wakeQueue_.begin(), wakeQueue_.end()), wakeQueue_.end());
    struct Wake final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* other = static_cast<btCollisionObject*>(p->m_clientObject);
            if (!other->isStaticOrKinematicObject() && other->getActivationState() == ISLAND_SLEEPING)
                other->activate(true);
            else if (other->getUserIndex() == kBodyOwner &&
                     static_cast<BodyRecord*>(other->getUserPointer())->frozen)
                parked.push_back(static_cast<BodyRecord*>(other->getUserPointer()));
            return true;
        }
        std::vector<BodyRecord*> parked;
    } wake;
    // Trigger volumes nobody hears are neither asleep nor parked, and may be many in one place.
    for (const auto& [lo, hi] : wakeQueue_)
        broadphase_->aabbTestOthers(lo, hi, wake);
    wakeQueue_.clear();
    for (BodyRecord* b : wake.parked)
        if (b->frozen) thaw(*b);
}

void BulletPhysics::teleport(BodyRecord& b, const btTransform& pose) {
    // Wakes what rested on the body at its old place, so it has to come before the move.
    wakeAround(*b.rb);
    b.rb->setWorldTransform(pose);
    // Set along with the world pose so that no travel is seen between the two; a kinematic body
    // would otherwise get a huge velocity from the jump.
    b.rb->setInterpolationWorldTransform(pose);
    if (b.mobility == Mobility::Dynamic) {
        b.rb->activate(true);
    } else {
        // Bounds are refreshed in the step for awake objects only, so a frozen body needs it done
        // here, and the second wake needs the new bounds. An awake dynamic body does without both.
        dynamics_->updateSingleAabb(b.rb.get());
        wakeAround(*b.rb);
    }
}

void BulletPhysics::moveStatic(ColliderRecord& c, const btTransform& frame) {
    // Called before and after the move, so that sleepers at the old place and at the new one both
    // wake.
    wakeAround(*c.own);
    c.own->setWorldTransform(frame);
    if (!c.moved) {
        // Into its moving group (see makeStatic), in place: statics_ keeps its order while it is walked.
        c.moved = true;
        // The group is fixed when an object is added, so changing it takes a removal and a new
        // add, which also computes fresh bounds. Later moves only need the bounds. makeStatic
        // reads moved, so a rebuild keeps the group.
        dynamics_->removeCollisionObject(c.own.get());
        c.own->setActivationState(ACTIVE_TAG);
        const int group = c.trigger ? kMovingTrigger | (c.rayTarget ? kRayTarget : 0) : kKinematic;
        dynamics_->addCollisionObject(c.own.get(), group, maskFor(group));
    } else {
        dynamics_->updateSingleAabb(c.own.get());
    }
    wakeAround(*c.own);
}

void BulletPhysics::syncScene(bool stepping) {
    moved_.clear();
    for (std::size_t i = 0; i < bodies_.size();) {
        BodyRecord& b = *bodies_[i];
        RigidBody& body = *b.component;
        if (body.destroyed()) {
            detach(body); // another record now sits at i
            continue;
        }
        ++i;
        for (std::size_t k = 0; k < b.parts.size();) {
            if (b.parts[k]->component->destroyed())
                detach(*b.parts[k]->component);
            else
                ++k;
        }
        if (!b.inWorld) continue; // built by the flush that follows
        Transform& t = body.transform();
        bool moved = false;
        if (t.moved()) {
            moved_.push_back(&t);
            const btTransform pose = poseOf(t);
            if (b.mobility != Mobility::Kinematic && !samePose(pose, b.rb->getWorldTransform())) {
                teleport(b, pose);
                moved = true;
            } else if (b.mobility == Mobility::Kinematic && isJump(*b.rb, pose)) {
                // Farther than its own size in one step: put there, not swept there at a speed that
                // would fling whatever it lands beside.
                teleport(b, pose);
            }
        }
        for (ColliderRecord* p : b.parts) {
            Transform& pt = p->component->transform();
            if (!pt.moved()) continue;
            moved_.push_back(&pt);
            if (ownerOf(*p->component) != &b) {
                markPending(*p); // re-parented away from this body
            } else if (!sameScale(pt.lossyScale(), p->scale)) {
                markDirty(b);
            } else if (&pt != &t && b.compound) {
                p->local = poseOf(t).inverseTimes(frameOf(*p->component));
                const auto index = std::find(b.shaped.begin(), b.shaped.end(), p) - b.shaped.begin();
                if (std::size_t(index) < b.shaped.size())
                    b.compound->updateChildTransform(int(index), p->local);
                b.rb->activate(true);
            }
        }
        const bool active = b.rb->isActive();
        if (!b.riders.empty() && (active || moved)) {
            // Kinematic bodies reach their new pose inside the step; their riders go there now.
            const btTransform pose =
                b.mobility == Mobility::Kinematic ? poseOf(t) : b.rb->getWorldTransform();
            for (ColliderRecord* rider : b.riders) {
                rider->own->setWorldTransform(pose * rider->local);
                rider->own->setActivationState(active ? ACTIVE_TAG : ISLAND_SLEEPING);
                dynamics_->updateSingleAabb(rider->own.get());
            }
        } else if (!b.riders.empty()) {
            for (ColliderRecord* rider : b.riders)
                rider->own->setActivationState(ISLAND_SLEEPING);
        }
        if (stepping && b.mobility == Mobility::Dynamic) {
            if (active && b.debris && (b.rb->getDeactivationTime() > kSettleSeconds || trembling(b))) {
                park(b);
            } else if (active) {
                b.preLinear = b.rb->getLinearVelocity();
                b.preAngular = b.rb->getAngularVelocity();
                b.preStep = step_;
                b.sleepingSince = -1;
            } else if (b.sleepingSince < 0) {
                b.sleepingSince = step_;
                b.anchorStep = -1;
                // A body that has fallen asleep is at rest. Bullet puts a whole island to sleep at once and
                // leaves each body the slow speed it last had, which it would report while it lies still and
                // take up again when it wakes.
                b.rb->setLinearVelocity(btVector3(0, 0, 0));
                b.rb->setAngularVelocity(btVector3(0, 0, 0));
                body.velocity_ = body.angularVelocity_ = Vector3::zero();
            }
        }
    }
    for (std::size_t i = 0; i < statics_.size();) {
        ColliderRecord& c = *statics_[i];
        Collider& collider = *c.component;
        if (collider.destroyed()) {
            detach(collider);
            continue;
        }
        ++i;
        Transform& t = collider.transform();
        if (!t.moved()) continue;
        moved_.push_back(&t);
        if (ownerOf(collider) || !sameScale(t.lossyScale(), c.scale)) {
            markPending(c); // re-parented under a body, or rescaled
        } else if (const btTransform frame = frameOf(collider);
                   !samePose(frame, c.own->getWorldTransform())) {
            moveStatic(c, frame);
        }
    }
    // Cleared only now: several colliders and bodies may follow one transform.
    for (Transform* t : moved_)
        t->clearMoved();
}

void BulletPhysics::syncTransforms() {
    // Order matters: the sync queues rebuilds, the flush carries them out and may add areas to
    // wake, and the queue is worked off last against current bounds.
    syncScene(false);
    flush();
    wakeQueued();
}

// ---- the step ---------------------------------------------------------------------------------------------

void BulletPhysics::fixedStep(double seconds) {
    ++step_;
    stepSeconds_ = seconds;
    if (world_.time().frameCount() != budgetFrame_) {
        budgetFrame_ = world_.time().frameCount();
        enforceDebrisBudget();
    }
    syncScene(true);
    stepping_ = true;
    flush();
    stepping_ = false;
    wakeQueued();
    dynamics_->stepSimulation(btScalar(seconds), 0);
    thawStruck();
    collectContacts();
    sweepPairs();
    freeDead();
    dispatch();
}

PhysicsStats BulletPhysics::stats() const {
    PhysicsStats s;
    for (const auto& b : bodies_) {
        if (!b->inWorld) continue;
        ++s.bodies;
        if (b->debris) ++s.debris;
        if (b->frozen) ++s.frozenDebris;
        if (b->mobility == Mobility::Dynamic && b->rb->isActive()) ++s.awakeBodies;
    }
    s.pairs = broadphase_->getOverlappingPairCache()->getNumOverlappingPairs();
    s.manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < s.manifolds; ++i) {
        const int points = dispatcher_->getManifoldByIndexInternal(i)->getNumContacts();
        if (points > 0) ++s.touchingPairs;
        s.contactPoints += points;
    }
    s.unheardTriggers = broadphase_->unheardVolumes();
    s.unheardTreeDepth = broadphase_->unheardDepth();
    return s;
}

bool BulletPhysics::trembling(BodyRecord& b) const {
    const btTransform& pose = b.rb->getWorldTransform();
    const bool moved = (pose.getOrigin() - b.anchor.getOrigin()).length2() > kTrembleDrift * kTrembleDrift ||
                       pose.getRotation().angleShortestPath(b.anchor.getRotation()) > kTrembleTurn;
    if (b.anchorStep < 0 || moved) {
        b.anchor = pose;
        b.anchorStep = step_;
        return false;
    }
    return double(step_ - b.anchorStep) * stepSeconds_ >= kTrembleSeconds;
}

void BulletPhysics::park(BodyRecord& b) {
    b.frozen = true;
    ++parkedBodies_;
    if (b.sleepingSince < 0) b.sleepingSince = step_;
    markDirty(b);
}

void BulletPhysics::thaw(BodyRecord& b) {
    b.frozen = false;
    --parkedBodies_;
    b.sleepingSince = -1;
    b.anchorStep = -1;
    markDirty(b);
}

void BulletPhysics::thawStruck() {
    if (parkedBodies_ == 0) return;
    const auto parkedRecord = [](const btCollisionObject* o) -> BodyRecord* {
        if (o->getUserIndex() != kBodyOwner) return nullptr;
        auto* b = static_cast<BodyRecord*>(o->getUserPointer());
        return b->frozen && !b->dirty ? b : nullptr;
    };
    const btScalar fast = kThawSpeed * kThawSpeed;
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        const btPersistentManifold& m = *dispatcher_->getManifoldByIndexInternal(i);
        if (m.getNumContacts() == 0) continue;
        BodyRecord* parked = parkedRecord(m.getBody0());
        const btCollisionObject* other = m.getBody1();
        if (!parked) {
            parked = parkedRecord(m.getBody1());
            other = m.getBody0();
        }
        if (!parked || other->isStaticObject()) continue;
        const auto* rb = btRigidBody::upcast(other);
        if (!rb || rb->getLinearVelocity().length2() < fast) continue;
        // What rested on it, or beside it, may move too.
        wakeAround(*parked->rb);
        thaw(*parked);
    }
}

void BulletPhysics::freeDead() {
    // Every pair that named a dead record went in the sweep; pending_ was emptied by the flush.
    dead_.clear();
}

void BulletPhysics::enforceDebrisBudget() {
    // The common case, without a look at every body.
    if (debrisBodies_ <= recyclingBodies_ + std::size_t(debrisBudget_)) return;
    std::vector<BodyRecord*> resting, moving;
    for (auto& b : bodies_) {
        if (!b->debris || b->recycling || b->component->destroyed()) continue;
        const bool atRest =
            b->frozen || (b->inWorld && b->mobility == Mobility::Dynamic && !b->rb->isActive());
        (atRest ? resting : moving).push_back(b.get());
    }
    std::size_t excess = resting.size() + moving.size() -
                         std::min<std::size_t>(resting.size() + moving.size(), std::size_t(debrisBudget_));
    if (excess == 0) return;
    // Longest at rest first, then the oldest moving.
    std::stable_sort(resting.begin(), resting.end(), [](const BodyRecord* x, const BodyRecord* y) {
        const auto since = [](const BodyRecord* b) {
            return b->sleepingSince < 0 ? INT64_MAX : b->sleepingSince;
        };
        return since(x) < since(y);
    });
    std::stable_sort(moving.begin(), moving.end(), [](const BodyRecord* x, const BodyRecord* y) {
        return x->debrisSerial < y->debrisSerial;
    });
    std::size_t atRest = 0, inMotion = 0;
    for (std::vector<BodyRecord*>* list : {&resting, &moving})
        for (BodyRecord* b : *list) {
            if (excess == 0) break;
            if (b->component->destroyed()) continue; // went with an ancestor recycled just before
            b->recycling = true;
            ++recyclingBodies_;
            --excess;
            ++(list == &resting ? atRest : inMotion);
            if (recycler_)
                recycler_(b->component->object());
            else
                world_.destroy(b->component->object());
        }
    world_.log().write("debris budget " + std::to_string(debrisBudget_) + ": recycling " +
                       std::to_string(atRest) + " at rest, " + std::to_string(inMotion) + " moving");
}

// ---- operations on bodies ---------------------------------------------------------------------------------

BodyRecord& BulletPhysics::ready(RigidBody& body, bool unfreeze) {
    BodyRecord* b = recordOf(body);
    if (unfreeze && b->frozen) thaw(*b);
    if (b->dirty || !b->rb) flush();
    return *recordOf(body);
}

Vector3 BulletPhysics::velocity(const RigidBody& body) const {
    const BodyRecord* b = recordOf(body);
    // A read does not flush; until the Bullet body exists, the component's own value is the
    // answer.
    if (!b->rb) return body.velocity_;
    if (b->mobility == Mobility::Frozen) return {};
    return vec(b->rb->getLinearVelocity());
}

Vector3 BulletPhysics::angularVelocity(const RigidBody& body) const {
    const BodyRecord* b = recordOf(body);
    if (!b->rb) return body.angularVelocity_;
    if (b->mobility == Mobility::Frozen) return {};
    return vec(b->rb->getAngularVelocity());
}

void BulletPhysics::setVelocity(RigidBody& body, Vector3 velocity) {
    BodyRecord& b = ready(body, true);
    // Kinematic bodies ignore this: their velocity comes from how the scene moves them.
    if (b.mobility != Mobility::Dynamic) return;
    b.rb->setLinearVelocity(bt(velocity));
    // Setting a velocity does not wake a body in Bullet, and a sleeping one would not move.
    b.rb->activate(true);
}

void BulletPhysics::setAngularVelocity(RigidBody& body, Vector3 velocity) {
    BodyRecord& b = ready(body, true);
    if (b.mobility != Mobility::Dynamic) return;
    b.rb->setAngularVelocity(bt(velocity));
    b.rb->activate(true);
}

void BulletPhysics::addForce(RigidBody& body, Vector3 force, ForceMode mode) {
    BodyRecord& b = ready(body, true);
    if (b.mobility != Mobility::Dynamic) return;
    btRigidBody& rb = *b.rb;
    switch (mode) {
    case ForceMode::Force:
        // Gathered until the next step and applied over its length, so the velocity does not
        // change yet.
        rb.applyCentralForce(bt(force));
        break;
    case ForceMode::Acceleration:
        // Turned into a force by the mass: an inverse mass of 0.5 and an acceleration of 10 give a
        // force of 20.
        rb.applyCentralForce(bt(force) * (rb.getInvMass() > 0 ? 1 / rb.getInvMass() : 0));
        break;
    case ForceMode::Impulse:
        // Changes the velocity at once, by impulse over mass: 10 on a mass of 2 adds 5.
        rb.applyCentralImpulse(bt(force));
        break;
    case ForceMode::VelocityChange:
        // Adds the velocity whatever the mass; the linear factor still holds back locked axes.
        rb.setLinearVelocity(rb.getLinearVelocity() + bt(force) * rb.getLinearFactor());
        break;
    }
    rb.activate(true);
    body.velocity_ = vec(rb.getLinearVelocity());
}

bool BulletPhysics::isSleeping(const RigidBody& body) const {
    const BodyRecord* b = recordOf(body);
    // Frozen debris counts as asleep; kinematic bodies and bodies not built yet do not.
    if (b->frozen) return true;
    return b->inWorld && b->mobility == Mobility::Dynamic && !b->rb->isActive();
}

void BulletPhysics::setSleeping(RigidBody& body, bool sleeping) {
    // Already at rest for good, and sending it to sleep must not thaw it. Waking it does, through
    // ready.
    if (sleeping && recordOf(body)->frozen) return;
    BodyRecord& b = ready(body, !sleeping);
    if (b.mobility != Mobility::Dynamic) return;
    if (sleeping) {
        // Cleared so that the body does not resume its old motion when something wakes it.
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
        b.rb->setActivationState(ISLAND_SLEEPING);
    } else {
        b.rb->activate(true);
    }
}

// ---- rays -------------------------------------------------------------------------------------------------

namespace {
// Keeps the collider of the nearest accepted hit. Returning the current closest fraction for a
// rejected one leaves the ray's reach as it was, so things behind it can still be hit.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a convex child of a compound, Bullet gives the child's index in this field. A plain
        // shape brings no info, and colliderAt does not need an index for it.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRecord* c = BulletPhysics::colliderAt(result.m_collisionObject, child);
        // Destroyed this frame and not yet swept out, or a trigger that rays pass through.
        if (!c || c->dead || c->component->destroyed() || (c->trigger && !c->rayTarget))
            return m_closestHitFraction;
        // Bullet reports only hits nearer than the closest so far, so the last one stored is the
        // nearest.
        hit = c;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    ColliderRecord* hit = nullptr;
};
} // namespace

bool BulletPhysics::raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance) {
    // Builds what is queued but does not read moved transforms; those arrive with syncTransforms
    // or the next step.
    flush();
    const float length = direction.magnitude();
    // Turns away zero, infinite and NaN directions, none of which can be normalised.
    if (!(length > 0) || !std::isfinite(length)) return false;
    const Vector3 dir = direction / length;
    float reach = maxDistance;
    if (!(reach < std::numeric_limits<float>::infinity())) {
        // No limit: far enough to leave everything there is behind, and no farther (float precision).
        btVector3 lo, hi;
        broadphase_->getBroadphaseAabb(lo, hi);
        const btVector3 o = bt(origin);
        // Takes the farthest corner of the bounds around everything, plus 1. From the origin, with
        // bounds from -10 to 10 on each axis, the corner is 17.3 away and the ray 18.3 long.
        reach = 1;
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose low or high for x, y and z: 5 is binary 101, so high
            // x, low y, high z.
            const btVector3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                              (corner & 4) ? hi.z() : lo.z());
            reach = std::max(reach, float(o.distance(p)) + 1);
        }
    }
    // A limit of zero or less hits nothing.
    if (!(reach > 0)) return false;
    const btVector3 from = bt(origin), to = bt(origin + dir * reach);
    RayCallback ray(from, to);
    // maskFor includes kDynamic for each group, so the ray passes that side of the filter. Its own
    // mask leaves out both trigger groups, so of the triggers it finds only those with the ray
    // bit.
    ray.m_collisionFilterGroup = kDynamic;
    ray.m_collisionFilterMask = kDynamic | kStatic | kKinematic | kRayTarget;
    dynamics_->rayTest(from, to, ray);
    if (!ray.hasHit() || !ray.hit) return false;

    Collider& collider = *ray.hit->component;
    const BodyRecord* body = ray.hit->body;
    hit.collider = Ref<Component>(&collider);
    hit.rigidBody = body ? Ref<Component>(body->component) : Ref<Component>();
    // The transform is the body's object if there is one, while the tag below comes from the
    // collider's own object.
    hit.transform = Ref<SceneObject>(body ? &body->component->object() : &collider.object());
    hit.tag = collider.object().tag();
    hit.point = vec(ray.m_hitPointWorld);
    hit.normal = vec(ray.m_hitNormalWorld.normalized());
    // The fraction runs along the whole ray: 0.25 of a reach of 40 is a distance of 10.
    hit.distance = float(ray.m_closestHitFraction) * reach;
    return true;
}

} // namespace host
