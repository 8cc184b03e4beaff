#pragma once

#include "host/math/vector3.h"

#include <string_view>
#include <vector>

namespace host {

/// Triangles of a primitive mesh, as the renderer draws it: "box" (1 × 1 × 1), "sphere" (radius 0.5),
/// "cylinder" (radius 0.5, 2 high), "capsule" (radius 0.5, 2 high), "plane" (10 × 10 on XZ, facing +y)
/// and "quad" (1 × 1 on XY, facing −z), all centred on the origin.
struct MeshData {
    std::vector<Vector3> vertices;
    std::vector<int> indices; // three a triangle
};

/// The primitive of that name, or null. Built once and kept for the life of the program.
[[nodiscard]] const MeshData* primitiveMesh(std::string_view name);

} // namespace host
