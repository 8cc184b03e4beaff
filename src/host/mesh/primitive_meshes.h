#pragma once

#include "host/math/vector3.h"
#include "host/meta/field_type_fwd.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

/// The primitive meshes, which the renderer draws and the physics builds colliders from.
enum class MeshKind : std::uint8_t { Box, Sphere, Cylinder, Capsule, Plane, Quad, Wedge, Chunk };
inline constexpr std::array<MeshKind, 8> kMeshKinds = {
    MeshKind::Box,   MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule,
    MeshKind::Plane, MeshKind::Quad,   MeshKind::Wedge,    MeshKind::Chunk};

[[nodiscard]] std::optional<MeshKind> meshKindOf(std::string_view name);
[[nodiscard]] const char* meshName(MeshKind kind);

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
};

/// Triangles with outward normals; each triangle (a, b, c) has cross(b - a, c - a) along its normal.
/// Sizes follow the usual unit primitives: box, sphere (diameter 1) and cylinder (diameter 1, height 2)
/// about the origin, capsule of height 2, plane 10 x 10 facing +y, quad 1 x 1 facing -z. Two convex solids
/// for debris fill the unit box too: the wedge, half of it (a prism on the right triangle with its right
/// angle at x = y = -0.5 and its legs along +x and +y, through the whole depth in z), and the chunk, the box
/// with two opposite corners and one edge cut off (about 0.92 of it).
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    bool twoSided = false;       // plane and quad are seen from both sides
    std::vector<Vector3> points; // the distinct vertex positions (a convex hull's points)
};

/// The primitive of that kind, built on first use and kept for the life of the program.
[[nodiscard]] const MeshData& primitiveMesh(MeshKind kind);

/// The mesh without the triangles that cover no area (where a face's outline passes through a corner
/// twice, at a sphere's poles), with one vertex for each place and normal, and without the vertices no
/// triangle then uses: the same picture, drawn with less.
[[nodiscard]] MeshData withoutEmptyTriangles(const MeshData& mesh);

/// The box primitive as drawn: its faces toward +x, +y and +z come first, so that the first half of its
/// indices is all of it that can be seen from where x, y and z are all positive. Mirrored toward the eye
/// along each axis, that half shows what the whole box would, for half the vertices and triangles.
[[nodiscard]] const MeshData& drawnBox();

/// The cylinder primitive's shape with `segments` sides (3 or more), for drawing: the side's vertices are
/// shared around it (it is shaded smooth) and each cap is fanned from a corner of its rim, so that it has
/// about two thirds of the primitive's vertices at the same number of sides, and fewer sides where the
/// renderer finds that they would not show.
[[nodiscard]] MeshData drawnCylinder(int segments);

/// A mesh as scene data names it ("box", "sphere", ... or a file), resolved to its primitive once, when
/// the name is set.
class MeshName {
  public:
    MeshName() : MeshName("box") {}
    MeshName(std::string name) : name_(std::move(name)), kind_(meshKindOf(name_)) {}
    MeshName(const char* name) : MeshName(std::string(name)) {}

    [[nodiscard]] const std::string& name() const { return name_; }
    /// The primitive it names; empty for a name that is none (a mesh file).
    [[nodiscard]] std::optional<MeshKind> kind() const { return kind_; }

    friend bool operator==(const MeshName& a, const MeshName& b) { return a.name_ == b.name_; }
    friend bool operator==(const MeshName& a, std::string_view b) { return a.name_ == b; }

  private:
    std::string name_;
    std::optional<MeshKind> kind_;
};

/// Mesh fields are written by name: "mesh": "sphere".
template <> struct FieldType<MeshName> {
    static bool read(FieldReader& r, MeshName& mesh);
    static void dump(const MeshName& mesh, nlohmann::json& out);
};

} // namespace host
