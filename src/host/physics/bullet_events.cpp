// Trigger and contact events. Each step, the contact manifolds are read per pair of colliders: a pair
// starts touching when one of its points penetrates and stops when Bullet has no point left for it (the
// manifold's breaking distance keeps a resting pair from flickering). Pairs whose objects both sleep are
// left as they are. Events are collected during the step and dispatched after it, through World::runAs.
//
// Only pairs that someone hears are followed: a trigger pair when a component on either side's object (or
// its body's object) handles trigger events, a solid pair when one on either side handles contacts. So a
// trigger volume with a handler sees every body enter, a pile of debris that nobody listens to costs a look
// at each manifold's two flags, and a world where nothing listens reads no manifold at all. A collider that
// starts to be heard (a listening component added to its object) takes the pairs it is touching then as
// touching already, as it would have been followed all along.

#include "host/physics/bullet_physics.h"

#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <algorithm>

namespace host {

using bullet::ColliderRecord;
using bullet::Event;
using bullet::hearingOf;
using bullet::Pair;
using bullet::Side;

namespace {

Vector3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t lo = std::min(a, b), hi = std::max(a, b);
    return (lo << 32) | hi;
}
std::uint64_t pairKey(const ColliderRecord& a, const ColliderRecord& b) {
    return pairKey(a.id, b.id);
}

// Whether the collider's collision object took part in the step (an unplaced one counts as moving).
bool simulated(const ColliderRecord& c) {
    if (c.own) return c.own->isActive();
    if (c.body && c.body->rb && c.body->inWorld) return c.body->rb->isActive();
    return true;
}

bool live(const ColliderRecord& c) {
    return !c.dead && !c.component->destroyed() && c.component->isActiveAndEnabled();
}

int listeningOf(const SceneObject& object) {
    int bits = 0;
    for (const auto& c : object.components()) {
        if (c->destroyed()) continue;
        if (c->classInfo().hasContact) bits |= bullet::kHearsContacts;
        if (c->classInfo().hasTrigger) bits |= bullet::kHearsTriggers;
    }
    return bits;
}

} // namespace

int BulletPhysics::updateListening(ColliderRecord& c) {
    int bits = listeningOf(c.component->object());
    if (c.body && &c.body->component->object() != &c.component->object())
        bits |= listeningOf(c.body->component->object());
    const int gained = bits & ~c.listening;
    if (gained != 0 && !c.seeding) {
        c.seeding = true;
        seeding_.push_back(&c);
    }
    if ((bits != 0) != (c.listening != 0)) bits ? ++listeningColliders_ : --listeningColliders_;
    c.listening = std::uint8_t(bits);
    return gained;
}

void BulletPhysics::publishListening(ColliderRecord& c) {
    if (c.own) c.own->setUserIndex3(hearingOf(c));
    if (c.body) publishListening(*c.body);
}

void BulletPhysics::publishListening(bullet::BodyRecord& b) {
    if (b.rb) {
        int bits = 0;
        for (const ColliderRecord* part : b.shaped)
            bits |= hearingOf(*part);
        b.rb->setUserIndex3(bits);
    }
    for (ColliderRecord* rider : b.riders)
        if (rider->own) rider->own->setUserIndex3(hearingOf(*rider));
}

Side BulletPhysics::sideOf(const ColliderRecord& c) {
    Side s;
    Collider& collider = *c.component;
    s.collider = Ref<Component>(&collider);
    s.object = Ref<SceneObject>(&collider.object());
    s.tag = collider.object().tag();
    if (c.body) {
        s.body = Ref<Component>(c.body->component);
        s.bodyObject = Ref<SceneObject>(&c.body->component->object());
    }
    return s;
}

Vector3 BulletPhysics::velocityAt(const ColliderRecord& c, const btVector3& point) const {
    const bullet::BodyRecord* b = c.body;
    if (!b || !b->rb || b->mobility == bullet::Mobility::Frozen) return {};
    // A dynamic body's velocity before the step is the one it met the other side with.
    const bool before = b->mobility == bullet::Mobility::Dynamic && b->preStep == step_;
    const btVector3 linear = before ? b->preLinear : b->rb->getLinearVelocity();
    const btVector3 angular = before ? b->preAngular : b->rb->getAngularVelocity();
    return vec(linear + angular.cross(point - b->rb->getCenterOfMassPosition()));
}

void BulletPhysics::collectContacts() {
    // Where nobody listens, no manifold is read; pairs that nobody hears any more are not seen, and end
    // in the sweep.
    if (listeningColliders_ > 0) readManifolds();
    for (ColliderRecord* c : seeding_) {
        c->seeding = false;
        publishListening(*c);
    }
    seeding_.clear();
}

void BulletPhysics::readManifolds() {
    // Two passes over the manifolds: the first sorts them and prefetches the pair index's slot of each one
    // with a single collider per side, the second looks those up. With thousands of manifolds the misses
    // otherwise dominate.
    const int manifolds = dispatcher_->getNumManifolds();
    btPersistentManifold* const* all = dispatcher_->getInternalManifoldPointer();
    known_.clear();
    for (int i = 0; i < manifolds; ++i) {
        if (i + 8 < manifolds) __builtin_prefetch(&all[i + 8]->m_companionIdA); // beside its count and bodies
        const btPersistentManifold* m = all[i];
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const int hearing = o0->getUserIndex3() | o1->getUserIndex3();
        if (hearing == 0) continue; // nobody listens to either side
        // A trigger's manifold is kept up only while a side hears triggers (see the dispatcher); one left
        // from before is stale.
        if ((hearing & (bullet::kHearsTriggers | bullet::kSeeding)) == 0 &&
            !(o0->hasContactResponse() && o1->hasContactResponse()))
            continue;
        // Asleep together: nothing changed (unless a side is taking its pairs as they stand).
        if (!o0->isActive() && !o1->isActive() && !(hearing & bullet::kSeeding)) continue;
        const int id0 = o0->getUserIndex2(), id1 = o1->getUserIndex2();
        if (id0 > 0 && id1 > 0) {
            const std::uint64_t key = pairKey(std::uint32_t(id0), std::uint32_t(id1));
            pairIndex_.prefetch(key);
            known_.emplace_back(m, key);
            continue;
        }
        // A compound body's manifold may mix its children; take the points collider pair by collider pair.
        for (int j = 0; j < n;) {
            const btManifoldPoint& first = m->getContactPoint(j);
            ColliderRecord* a = colliderAt(o0, first.m_index0);
            ColliderRecord* b = colliderAt(o1, first.m_index1);
            int deepest = j;
            int k = j + 1;
            for (; k < n; ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                if (colliderAt(o0, p.m_index0) != a || colliderAt(o1, p.m_index1) != b) break;
                if (p.getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
            }
            const btManifoldPoint& point = m->getContactPoint(deepest);
            if (a && b && a != b && !a->dead && !b->dead) notePair(*a, *b, point, point.getDistance() <= 0);
            j = k;
        }
    }
    for (const auto& [m, key] : known_) {
        if (const std::uint32_t known = pairIndex_.find(key); known != bullet::PairIndex::kNone) {
            pairs_[known].lastSeen = step_;
            continue;
        }
        ColliderRecord* a = colliderAt(m->getBody0(), -1);
        ColliderRecord* b = colliderAt(m->getBody1(), -1);
        if (!a || !b || a == b || a->dead || b->dead) continue;
        int deepest = 0;
        for (int k = 1; k < m->getNumContacts(); ++k)
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
        const btManifoldPoint& point = m->getContactPoint(deepest);
        notePair(*a, *b, point, point.getDistance() <= 0);
    }
}

void BulletPhysics::notePair(ColliderRecord& a, ColliderRecord& b, const btManifoldPoint& point,
                             bool touching) {
    const std::uint64_t key = pairKey(a, b);
    if (const std::uint32_t known = pairIndex_.find(key); known != bullet::PairIndex::kNone) {
        pairs_[known].lastSeen = step_;
        return;
    }
    const bool trigger = a.trigger || b.trigger;
    if (((a.listening | b.listening) & (trigger ? bullet::kHearsTriggers : bullet::kHearsContacts)) == 0)
        return;
    // A collider heard from its first step on has no pairs from before.
    const auto seeds = [this](const ColliderRecord& c) { return c.seeding && c.firstStep < step_; };
    if (seeds(a) || seeds(b)) {
        // Touching since before anyone listened: followed from here on, with no entry of its own.
        pairIndex_.set(key, std::uint32_t(pairs_.size()));
        pairs_.push_back(Pair{&a, &b, key, step_, nextSerial_++, trigger, live(a) && live(b)});
        return;
    }
    if (!touching) return;
    const std::uint32_t serial = nextSerial_++;
    pairIndex_.set(key, std::uint32_t(pairs_.size()));
    pairs_.push_back(Pair{&a, &b, key, step_, serial, trigger, false});

    Event e;
    e.kind = trigger ? Event::Kind::TriggerEntry : Event::Kind::Contact;
    e.key = key;
    e.serial = serial;
    e.a = sideOf(a);
    e.b = sideOf(b);
    if (!trigger) {
        const btVector3 at = (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5);
        e.point = vec(at);
        e.normal = vec(point.m_normalWorldOnB); // from b toward a
        e.relative = velocityAt(b, at) - velocityAt(a, at);
    }
    events_.push_back(std::move(e));
}

void BulletPhysics::sweepPairs() {
    for (std::size_t i = 0; i < pairs_.size();) {
        Pair& p = pairs_[i];
        // A pair seen in this step goes on (a collider that left has no manifold, so it cannot be seen). An
        // unseen one ends when a side left, or when either side moved: then Bullet has dropped its last
        // point.
        const bool over =
            p.lastSeen != step_ && (p.a->dead || p.b->dead || simulated(*p.a) || simulated(*p.b));
        if (!over) {
            ++i;
            continue;
        }
        if (p.trigger && p.delivered) {
            Event e;
            e.kind = Event::Kind::TriggerExit;
            e.key = p.key;
            e.serial = p.serial;
            e.a = p.a->dead ? p.a->last : sideOf(*p.a);
            e.b = p.b->dead ? p.b->last : sideOf(*p.b);
            events_.push_back(std::move(e));
        }
        pairIndex_.erase(p.key);
        if (i + 1 != pairs_.size()) {
            pairs_[i] = pairs_.back();
            pairIndex_.set(pairs_[i].key, std::uint32_t(i));
        }
        pairs_.pop_back();
    }
}

void BulletPhysics::dispatch() {
    if (events_.empty()) return;
    // Handlers may add, remove, disable or destroy anything; what they cause waits for the next step.
    dispatching_.clear();
    dispatching_.swap(events_);
    // Exits first: a trigger switched off and on again in one step has been left before it is entered anew.
    std::stable_partition(dispatching_.begin(), dispatching_.end(),
                          [](const Event& e) { return e.kind == Event::Kind::TriggerExit; });
    for (const Event& e : dispatching_) {
        if (e.kind != Event::Kind::TriggerExit) {
            // Skipped when a collider left or was switched off by an earlier handler of this step.
            const std::uint32_t index = pairIndex_.find(e.key);
            if (index == bullet::PairIndex::kNone) continue;
            Pair& p = pairs_[index];
            if (p.serial != e.serial || !live(*p.a) || !live(*p.b)) continue;
            p.delivered = true;
        }
        deliver(e, true);
        deliver(e, false);
    }
    dispatching_.clear();
}

void BulletPhysics::deliver(const Event& e, bool toA) {
    const Side& self = toA ? e.a : e.b;
    const Side& other = toA ? e.b : e.a;
    Contact contact;
    contact.collider = other.collider;
    contact.object = other.object;
    contact.body = other.body;
    contact.tag = other.tag;
    contact.point = e.point;
    contact.normal = toA ? e.normal : -e.normal;
    contact.relativeVelocity = toA ? e.relative : -e.relative;

    recipients_.clear();
    SceneObject* objects[2] = {self.object.get(), self.bodyObject.get()};
    if (objects[1] == objects[0]) objects[1] = nullptr;
    for (SceneObject* o : objects)
        if (o)
            for (const auto& c : o->components())
                recipients_.emplace_back(c.get(), c->handleId());
    // A snapshot, as handlers may add or remove components; each is checked again before its call (no
    // handler can start another dispatch, so the scratch list stays put).
    HandleTable& handles = world_.handles();
    for (const auto& recipient : recipients_) {
        Component* c = recipient.first; // a plain variable, which every compiler lets a lambda capture
        if (handles.get(recipient.second) != c || !c->isActiveAndEnabled()) continue;
        switch (e.kind) {
        case Event::Kind::TriggerEntry:
            world_.runAs(*c, [c, &contact] { c->onTriggerEntry(contact); });
            break;
        case Event::Kind::TriggerExit:
            world_.runAs(*c, [c, &contact] { c->onTriggerExit(contact); });
            break;
        case Event::Kind::Contact:
            world_.runAs(*c, [c, &contact] { c->onContact(contact); });
            break;
        }
    }
}

} // namespace host
