#include "host/mesh/primitive_meshes.h"
#include "host/physics/bullet_physics.h"
#include "host/physics/polytope.h"

#include "host/platform/log.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace host {

namespace {

Vector3 absolute(Vector3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

bool nearlyEqual(float a, float b) {
    return std::abs(a - b) <= 1e-5f * std::max(1.0f, std::max(std::abs(a), std::abs(b)));
}

constexpr float kSmallest = 1e-4f; // no dimension below this: Bullet needs volume
constexpr float kSlab = 0.01f;     // half thickness of a flat mesh on a body, per unit of its size
constexpr float kHullMargin = 0.01f;

std::unique_ptr<btCollisionShape> box(Vector3 half) {
    const btVector3 h(std::max(half.x, kSmallest), std::max(half.y, kSmallest), std::max(half.z, kSmallest));
    auto shape = std::make_unique<btBoxShape>(h);
    // The margin lies inside a box; a thin box needs a thinner one.
    const btScalar thinnest = std::min(h.x(), std::min(h.y(), h.z()));
    if (thinnest < 2 * shape->getMargin()) shape->setMargin(thinnest / 2);
    return shape;
}

std::unique_ptr<btCollisionShape> capsule(float radius, float cylinder, Axis axis) {
    radius = std::max(radius, kSmallest);
    cylinder = std::max(cylinder, 0.0f);
    switch (axis) {
    case Axis::X:
        return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case Axis::Z:
        return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    case Axis::Y:
        break;
    }
    return std::make_unique<btCapsuleShape>(radius, cylinder);
}

// A hull's points and, where they are few (a wedge, a chunk), their polytope, worked out once a mesh.
struct HullPoints {
    std::vector<btVector3> points;
    std::optional<bullet::Polytope> polytope;
};
const HullPoints& hullPoints(MeshKind kind) {
    static const auto all = [] {
        std::array<HullPoints, kMeshKinds.size()> made;
        for (MeshKind k : kMeshKinds) {
            HullPoints& h = made[std::size_t(k)];
            for (const Vector3& v : primitiveMesh(k).points)
                h.points.emplace_back(v.x, v.y, v.z);
            h.polytope = bullet::polytopeOfPoints(h.points);
        }
        return made;
    }();
    return all[std::size_t(kind)];
}

// A hull's margin lies outside its points; keep it thin so the surface stays where the mesh is.
std::unique_ptr<btCollisionShape> hull(MeshKind kind, Vector3 scale) {
    const HullPoints& h = hullPoints(kind);
    return bullet::makeHullShape(
        h.points, h.polytope ? &*h.polytope : nullptr,
        btVector3(std::max(scale.x, kSmallest), std::max(scale.y, kSmallest), std::max(scale.z, kSmallest)),
        kHullMargin);
}

} // namespace

bullet::MeshEntry& BulletPhysics::meshEntry(MeshKind kind) {
    std::unique_ptr<bullet::MeshEntry>& entry = meshes_[std::size_t(kind)];
    if (entry) return *entry;
    const MeshData& data = primitiveMesh(kind);
    entry = std::make_unique<bullet::MeshEntry>();
    // Bullet reads the arrays in place and never writes them; the primitives live as long as the program.
    // The indices are read as int, which has the size of std::uint32_t.
    static_assert(sizeof(int) == sizeof(std::uint32_t));
    entry->triangles = std::make_unique<btTriangleIndexVertexArray>(
        int(data.indices.size() / 3), const_cast<int*>(reinterpret_cast<const int*>(data.indices.data())),
        int(3 * sizeof(int)), int(data.vertices.size()),
        const_cast<btScalar*>(&data.vertices.front().position.x), int(sizeof(MeshVertex)));
    entry->shape = std::make_unique<btBvhTriangleMeshShape>(entry->triangles.get(), true);
    return *entry;
}

std::unique_ptr<btCollisionShape> BulletPhysics::makeShape(const Collider& c, Vector3 lossyScale,
                                                           bool onBody) {
    const ColliderShape s = c.shape();
    const Vector3 a = absolute(lossyScale);
    switch (s.kind) {
    case ColliderShape::Kind::None:
        return nullptr;
    case ColliderShape::Kind::Box:
        return box(scale(absolute(s.size), a) * 0.5f);
    case ColliderShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(
            std::max(std::abs(s.radius) * std::max({a.x, a.y, a.z}), kSmallest));
    case ColliderShape::Kind::Capsule: {
        const float along = s.direction == Axis::X ? a.x : s.direction == Axis::Y ? a.y : a.z;
        const float across = s.direction == Axis::X   ? std::max(a.y, a.z)
                             : s.direction == Axis::Y ? std::max(a.x, a.z)
                                                      : std::max(a.x, a.y);
        const float radius = std::abs(s.radius) * across;
        return capsule(radius, std::abs(s.height) * along - 2 * radius, s.direction);
    }
    case ColliderShape::Kind::Mesh:
        break;
    }

    const std::optional<MeshKind> kind = s.mesh.kind();
    if (!kind) {
        world_.log().write("MeshCollider on '" + c.object().name() + "': no mesh '" + s.mesh.name() + "'");
        return nullptr;
    }
    if (!onBody) {
        bullet::MeshEntry& entry = meshEntry(*kind);
        return std::make_unique<btScaledBvhTriangleMeshShape>(
            entry.shape.get(),
            btVector3(std::max(a.x, kSmallest), std::max(a.y, kSmallest), std::max(a.z, kSmallest)));
    }
    // On a body: the convex hull, exact where a primitive shape is the hull. A flat mesh gets a thin slab
    // instead, which contact generation handles far better than a hull without volume.
    switch (*kind) {
    case MeshKind::Box:
        return box(a * 0.5f);
    case MeshKind::Plane:
        return box({5 * a.x, kSlab * std::max(a.x, a.z), 5 * a.z});
    case MeshKind::Quad:
        return box({0.5f * a.x, 0.5f * a.y, kSlab * std::max(a.x, a.y)});
    case MeshKind::Cylinder:
        return std::make_unique<btCylinderShape>(btVector3(
            std::max(0.5f * a.x, kSmallest), std::max(a.y, kSmallest), std::max(0.5f * a.z, kSmallest)));
    case MeshKind::Sphere:
        if (nearlyEqual(a.x, a.y) && nearlyEqual(a.y, a.z))
            return std::make_unique<btSphereShape>(std::max(0.5f * a.x, kSmallest));
        break;
    case MeshKind::Capsule:
        if (nearlyEqual(a.x, a.z)) return capsule(0.5f * a.x, 2 * a.y - a.x, Axis::Y);
        break;
    case MeshKind::Wedge:
    case MeshKind::Chunk:
        break; // no simpler shape is their hull
    }
    return hull(*kind, a);
}

} // namespace host
