#pragma once

#include "host/math/vector3.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

/// The primitive meshes the renderer draws, each with one instanced draw a frame.
enum class MeshKind { Box, Sphere, Cylinder, Capsule, Plane, Quad };
inline constexpr std::array<MeshKind, 6> kMeshKinds = {
    MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule, MeshKind::Plane, MeshKind::Quad};

[[nodiscard]] std::optional<MeshKind> meshKindOf(std::string_view name);
[[nodiscard]] const char* meshName(MeshKind kind);

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
};

/// Triangles with outward normals; each triangle (a, b, c) has cross(b - a, c - a) along its normal.
/// Sizes follow the usual unit primitives: box, sphere (diameter 1) and cylinder (diameter 1, height 2)
/// about the origin, capsule of height 2, plane 10 x 10 facing +y, quad 1 x 1 facing -z.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    bool twoSided = false; // plane and quad are seen from both sides
};

[[nodiscard]] MeshData buildMesh(MeshKind kind);

} // namespace host
