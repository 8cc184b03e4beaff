#pragma once

// Private to src/host/physics (Bullet types). A quick test that two collision objects cannot touch, run
// before the narrow phase looks at a pair.

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace host::bullet {

/// Whether two collision objects lie too far apart for the narrow phase to find or keep a contact: the
/// oriented boxes around their shapes (each shape's own bounds, in its own frame), grown by twice the
/// distance at which Bullet lets a contact go, do not meet. Only convex and compound shapes are judged;
/// for others the answer is false.
/// The broad phase pairs objects whose world-aligned bounds meet: for pieces that lie askew (a plank, a
/// shard) those bounds are far larger than the pieces, and in a heap most such pairs are apart.
[[nodiscard]] bool orientedBoundsApart(const btCollisionObject& a, const btCollisionObject& b);

/// The same test for the pairs of one narrow-phase pass, with each object's box worked out once a pass,
/// the first time a pair asks for it. In a heap an object is in a few dozen pairs, and reading its shape
/// and pose again for each of them was most of the test's cost: the objects lie scattered in memory, the
/// boxes here side by side. Poses must not change within a pass; `beginPass` starts the next one.
class OrientedBounds {
  public:
    void beginPass() { ++pass_; }
    [[nodiscard]] bool apart(const btCollisionObject& a, const btCollisionObject& b);

    /// An object's box in world space, with the distance at which Bullet lets its contacts go.
    struct Box {
        btScalar axes[3][3]; // axes[i]: the box's i-th axis in world space
        btScalar centre[3];
        btScalar half[3];
        btScalar breaking; // below zero: a shape the test does not judge
    };

  private:
    struct Entry {
        const btCollisionObject* owner = nullptr;
        std::uint32_t pass = 0;
        Box box;
    };
    const Box& boxOf(const btCollisionObject& o);

    std::vector<Entry> entries_; // by the object's place in the world's array
    std::uint32_t pass_ = 1;
};

} // namespace host::bullet
