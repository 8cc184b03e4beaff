#pragma once

// Private to src/host/physics (Bullet types). A quick test that two collision objects cannot touch, run
// before the narrow phase looks at a pair.

#include <btBulletCollisionCommon.h>

namespace host::bullet {

/// Whether two collision objects lie too far apart for the narrow phase to find or keep a contact: the
/// oriented boxes around their shapes (each shape's own bounds, in its own frame), grown by twice the
/// distance at which Bullet lets a contact go, do not meet. Only convex and compound shapes are judged;
/// for others the answer is false.
/// The broad phase pairs objects whose world-aligned bounds meet: for pieces that lie askew (a plank, a
/// shard) those bounds are far larger than the pieces, and in a heap most such pairs are apart.
[[nodiscard]] bool orientedBoundsApart(const btCollisionObject& a, const btCollisionObject& b);

} // namespace host::bullet
