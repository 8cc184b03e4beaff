/*
 * Generates the vertices, normals and triangle indices of the built-in primitive shapes and maps
 * them to and from their text names. The shapes come from three kinds of construction: hand-listed
 * quads, rings swept around y, and a box clipped by half-spaces. primitiveMesh builds the whole
 * set on its first call, adding each mesh's distinct positions, and then hands out references into
 * that one table. The drawing variants are made apart from it, except the drawn box, which is the
 * table's own entry and so depends on the order in which the box's faces are emitted.
 */
#include "host/mesh/primitive_meshes.h"

#include "host/meta/field_types.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace host {

// Compares against meshName for each listed kind, so the two cannot drift apart. The match is
// exact and case-sensitive: "sphere" is found, while "Sphere" or a file name gives nullopt.
std::optional<MeshKind> meshKindOf(std::string_view name) {
    for (MeshKind k : kMeshKinds)
        if (name == meshName(k)) return k;
    return std::nullopt;
}

const char* meshName(MeshKind kind) {
    switch (kind) {
    case MeshKind::Box:
        return "box";
    case MeshKind::Sphere:
        return "sphere";
    case MeshKind::Cylinder:
        return "cylinder";
    case MeshKind::Capsule:
        return "capsule";
    case MeshKind::Plane:
        return "plane";
    case MeshKind::Quad:
        return "quad";
    case MeshKind::Wedge:
        return "wedge";
    case MeshKind::Chunk:
        return "chunk";
    }
    // Reached only by a value outside the enum; build falls back to the box in the same way.
    return "box";
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

/// Adds a quad a-b-c-d (counter-clockwise seen from the side its normal points to).
void addQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
    // Taken before the four vertices go in, since the indices 0 to 3 below are relative to the
    // first of them.
    const auto base = std::uint32_t(m.vertices.size());
    for (Vector3 p : {a, b, c, d})
        m.vertices.push_back({p, normal});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        m.indices.push_back(base + i);
}

// Each face gets its own four vertices, because a corner needs a different normal on each of the
// three faces it touches: 24 vertices and 36 indices in all.
MeshData box() {
    MeshData m;
    const float h = 0.5f;
    // For each face: its normal and two axes u, v with cross(u, v) == normal. Those toward +x, +y and +z
    // come first (see drawnBox).
    const Vector3 faces[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                                 {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                 {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (const auto& f : faces) {
        const Vector3 n = f[0], u = f[1], v = f[2];
        // The face's centre. For the +x face, u is +y and v is +z, so the corners run (0.5, -0.5,
        // -0.5), (0.5, 0.5, -0.5), (0.5, 0.5, 0.5), (0.5, -0.5, 0.5), counter-clockwise from
        // outside.
        const Vector3 c = n * h;
        addQuad(m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
    }
    return m;
}

/// Latitude-longitude rings around y. A capsule (stretch > 0) splits the sphere at its equator, moves the
/// halves apart by `stretch` and joins them with a straight band: its equator ring is there twice.
MeshData sphere(float radius, float stretch, int segments, int rings) {
    MeshData m;
    const bool capsule = stretch > 0;
    // With 16 rings a sphere has 17 rows and a capsule 18. rings has to be even, so that ring
    // `half` lies on the equator.
    const int half = rings / 2, rows = capsule ? rings + 2 : rings + 1;
    for (int r = 0; r < rows; ++r) {
        const bool upper = !capsule || r <= half;
        // Past the upper half the index lags by one, which repeats the equator: with 16 rings,
        // rows 8 and 9 both use ring 8, one shifted up and the other down.
        const int ringIndex = upper ? r : r - 1;
        const float theta = kPi * float(ringIndex) / float(rings); // 0 at the top
        const float y = std::cos(theta), ring = std::sin(theta);
        const float offset = capsule ? (upper ? 0.5f : -0.5f) * stretch : 0;
        // Runs to segments inclusive: the first column is repeated at the end of each row, so b =
        // a + 1 below needs no wrap-around.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * float(s) / float(segments);
            const Vector3 n{ring * std::cos(phi), y, ring * std::sin(phi)};
            // The offset moves only the position. Both equator rows keep horizontal normals, so
            // the capsule's straight band is shaded as a cylinder.
            m.vertices.push_back({n * radius + Vector3{0, offset, 0}, n});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < segments; ++s) {
            const auto a = std::uint32_t(r * row + s), b = a + 1, c = a + std::uint32_t(row), d = c + 1;
            for (std::uint32_t i : {a, b, d, a, d, c})
                m.indices.push_back(i);
        }
    return m;
}

// Every side quad has its own four vertices and each cap a centre plus a closed rim, which makes 6
// * segments + 4 vertices: 148 for 24 segments.
MeshData cylinder(int segments) {
    MeshData m;
    const float r = 0.5f, h = 1.0f;
    for (int s = 0; s < segments; ++s) {
        const float p0 = 2 * kPi * float(s) / float(segments), p1 = 2 * kPi * float(s + 1) / float(segments);
        const Vector3 n0{std::cos(p0), 0, std::sin(p0)}, n1{std::cos(p1), 0, std::sin(p1)};
        const auto base = std::uint32_t(m.vertices.size());
        m.vertices.push_back({n0 * r + Vector3{0, -h, 0}, n0});
        m.vertices.push_back({n1 * r + Vector3{0, -h, 0}, n1});
        m.vertices.push_back({n1 * r + Vector3{0, h, 0}, n1});
        m.vertices.push_back({n0 * r + Vector3{0, h, 0}, n0});
        for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u})
            m.indices.push_back(base + i);
    }
    for (float side : {1.0f, -1.0f}) {
        const Vector3 n{0, side, 0};
        const auto centre = std::uint32_t(m.vertices.size());
        m.vertices.push_back({n * h, n});
        for (int s = 0; s <= segments; ++s) {
            const float p = 2 * kPi * float(s) / float(segments);
            m.vertices.push_back({Vector3{std::cos(p) * r, side * h, std::sin(p) * r}, n});
        }
        for (int s = 0; s < segments; ++s) {
            const auto a = centre + 1 + std::uint32_t(s), b = a + 1;
            // The angle runs from +x towards +z, which is clockwise seen from above. The top cap
            // therefore takes its rim backwards to face +y, and the bottom cap takes it forwards.
            if (side > 0) {
                for (std::uint32_t i : {centre, b, a})
                    m.indices.push_back(i);
            } else {
                for (std::uint32_t i : {centre, a, b})
                    m.indices.push_back(i);
            }
        }
    }
    return m;
}

} // namespace

MeshData withoutEmptyTriangles(const MeshData& mesh) {
    MeshData m;
    m.twoSided = mesh.twoSided;
    // The points are copied whole, including any whose vertices are dropped below.
    m.points = mesh.points;
    constexpr auto kUnused = ~std::uint32_t(0);
    // Maps each old vertex index to its new one, filled in as vertices are first met, so a vertex
    // used only by skipped triangles never gets copied.
    std::vector<std::uint32_t> renumbered(mesh.vertices.size(), kUnused);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3 a = mesh.vertices[mesh.indices[t]].position,
                      b = mesh.vertices[mesh.indices[t + 1]].position,
                      c = mesh.vertices[mesh.indices[t + 2]].position;
        // The test is exact: a thin triangle with any computed area at all stays.
        if (cross(b - a, c - a).sqrMagnitude() == 0) continue;
        for (std::size_t k = t; k < t + 3; ++k) {
            std::uint32_t& to = renumbered[mesh.indices[k]];
            if (to == kUnused) {
                // One vertex for each place and normal.
                const MeshVertex& v = mesh.vertices[mesh.indices[k]];
                const auto same =
                    std::find_if(m.vertices.begin(), m.vertices.end(), [&v](const MeshVertex& u) {
                        return u.position == v.position && u.normal == v.normal;
                    });
                // Taken before push_back, which may invalidate the iterator. If nothing matched,
                // this distance is the current size, which is the index v is about to get.
                to = std::uint32_t(same - m.vertices.begin());
                if (same == m.vertices.end()) m.vertices.push_back(v);
            }
            m.indices.push_back(to);
        }
    }
    return m;
}

// With the faces ordered as in box(), the first 18 of the 36 indices are the three positive faces.
const MeshData& drawnBox() {
    return primitiveMesh(MeshKind::Box);
}

// Leaves points empty, unlike the meshes from primitiveMesh. With 24 segments it has 96 vertices,
// two per corner on the side and two more for the caps, whose normals differ.
MeshData drawnCylinder(int segments) {
    MeshData m;
    const float r = 0.5f, h = 1.0f;
    const auto n = std::uint32_t(segments);
    // The side: a bottom and a top vertex at each of the rim's corners, shared by the quads either side.
    for (std::uint32_t s = 0; s < n; ++s) {
        const float p = 2 * std::numbers::pi_v<float> * float(s) / float(segments);
        const Vector3 normal{std::cos(p), 0, std::sin(p)};
        m.vertices.push_back({normal * r + Vector3{0, -h, 0}, normal});
        m.vertices.push_back({normal * r + Vector3{0, h, 0}, normal});
    }
    for (std::uint32_t s = 0; s < n; ++s) {
        // Bottom vertices have even indices and top ones odd. The modulo closes the side onto its
        // first corner: with n = 6 and s = 5, b0 = 10, t0 = 11, b1 = 0 and t1 = 1.
        const std::uint32_t b0 = 2 * s, t0 = b0 + 1, b1 = 2 * ((s + 1) % n), t1 = b1 + 1;
        for (std::uint32_t i : {b0, t1, b1, b0, t0, t1})
            m.indices.push_back(i);
    }
    // Each cap: its rim, fanned from the first corner (the faces are flat, so no centre is needed).
    for (float side : {1.0f, -1.0f}) {
        const Vector3 normal{0, side, 0};
        const auto first = std::uint32_t(m.vertices.size());
        for (std::uint32_t s = 0; s < n; ++s) {
            const float p = 2 * std::numbers::pi_v<float> * float(s) / float(segments);
            m.vertices.push_back({Vector3{std::cos(p) * r, side * h, std::sin(p) * r}, normal});
        }
        // Fanning a rim of n corners from its first takes n - 2 triangles, hence the start at 1
        // and the stop before n - 1.
        for (std::uint32_t s = 1; s + 1 < n; ++s) {
            if (side > 0) {
                for (std::uint32_t i : {first, first + s + 1, first + s})
                    m.indices.push_back(i);
            } else {
                for (std::uint32_t i : {first, first + s, first + s + 1})
                    m.indices.push_back(i);
            }
        }
    }
    return m;
}

namespace {

MeshData plane() {
    MeshData m;
    const float h = 5;
    // This corner order makes cross(b - a, c - a) point along +y, matching the normal given;
    // quad() does the same for -z.
    addQuad(m, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0});
    m.twoSided = true;
    return m;
}

MeshData quad() {
    MeshData m;
    const float h = 0.5f;
    addQuad(m, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}, {0, 0, -1});
    m.twoSided = true;
    return m;
}

/// A half-space n . p <= d.
struct Plane {
    Vector3 n;
    // Once n has unit length, as cutBox makes it, this is the plane's signed distance from the
    // origin.
    float d;
};

/// The part of a convex polygon inside a half-space.
std::vector<Vector3> clip(const std::vector<Vector3>& polygon, Plane h) {
    std::vector<Vector3> out;
    // Walks the edges in order, so the winding is preserved. A polygon wholly outside comes back
    // empty.
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector3 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        const float da = dot(h.n, a) - h.d, db = dot(h.n, b) - h.d;
        if (da <= 0) out.push_back(a);
        // Adds the point where the edge crosses the plane: da = -1 and db = 3 give a quarter of
        // the way from a to b. A corner lying exactly on the plane can come out twice, which later
        // yields triangles without area.
        if ((da < 0) != (db < 0) && da != db) out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

/// The unit box cut by further half-spaces: each plane's face is a large square on it clipped by all
/// the others, fanned into triangles.
MeshData cutBox(std::vector<Plane> cuts) {
    std::vector<Plane> planes = {{{1, 0, 0}, 0.5f},  {{-1, 0, 0}, 0.5f}, {{0, 1, 0}, 0.5f},
                                 {{0, -1, 0}, 0.5f}, {{0, 0, 1}, 0.5f},  {{0, 0, -1}, 0.5f}};
    for (Plane c : cuts) {
        // Dividing both n and d by the length leaves the half-space unchanged, but n must not be
        // zero. For the cut (1, 1, 1) with d = 1, d becomes about 0.577.
        const float length = c.n.magnitude();
        planes.push_back({c.n / length, c.d / length});
    }
    MeshData m;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Vector3 n = planes[i].n;
        // Any axis not nearly parallel to n will do; y would give a cross product close to zero
        // for the top and bottom faces.
        const Vector3 u = cross(n, std::abs(n.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0}).normalized();
        const Vector3 v = cross(n, u); // cross(u, v) == n: counter-clockwise seen from outside
        const Vector3 c = n * planes[i].d;
        // Half a side of 2 is ample: c is the plane's nearest point to the origin and the box's
        // corners are only about 0.87 from the origin, so the square overhangs whatever face
        // remains.
        std::vector<Vector3> face = {c - u * 2 - v * 2, c + u * 2 - v * 2, c + u * 2 + v * 2,
                                     c - u * 2 + v * 2};
        for (std::size_t j = 0; j < planes.size() && face.size() >= 3; ++j)
            if (j != i) face = clip(face, planes[j]);
        // A face cut away entirely, or down to an edge, adds nothing. The wedge's +x face shrinks
        // to the edge at y = -0.5, two points, and is left out.
        if (face.size() < 3) continue;
        const auto base = std::uint32_t(m.vertices.size());
        for (Vector3 p : face)
            m.vertices.push_back({p, n});
        for (std::uint32_t k = 1; k + 1 < face.size(); ++k)
            for (std::uint32_t idx : {0u, k, k + 1})
                m.indices.push_back(base + idx);
    }
    return m;
}

MeshData build(MeshKind kind) {
    switch (kind) {
    case MeshKind::Box:
        return box();
    case MeshKind::Sphere:
        return sphere(0.5f, 0, 24, 16);
    case MeshKind::Cylinder:
        return cylinder(24);
    case MeshKind::Capsule:
        // Two half spheres of radius 0.5 moved 1 apart give the total height of 2.
        return sphere(0.5f, 1.0f, 24, 16);
    case MeshKind::Plane:
        return plane();
    case MeshKind::Quad:
        return quad();
    case MeshKind::Wedge: // the diagonal from (0.5, -0.5) to (-0.5, 0.5) cuts the box in two
        return cutBox({{{1, 1, 0}, 0}});
    case MeshKind::Chunk:
        // n . p is 1.5 at the corner (0.5, 0.5, 0.5), so d = 1.5 - 0.5 takes 0.5 off each box edge
        // meeting there. The opposite corner loses 0.4, and the edge at x = 0.5, y = -0.5, where n
        // . p is 1, loses 0.3 along both x and y.
        return cutBox({{{1, 1, 1}, 1.5f - 0.5f}, {{-1, -1, -1}, 1.5f - 0.4f}, {{1, -1, 0}, 1 - 0.3f}});
    }
    return box();
}

// Keeps the first occurrence of each position, compared exactly: the box's 24 vertices reduce to 8
// points.
MeshData withPoints(MeshData m) {
    for (const MeshVertex& v : m.vertices)
        if (std::find(m.points.begin(), m.points.end(), v.position) == m.points.end())
            m.points.push_back(v.position);
    return m;
}

} // namespace

const MeshData& primitiveMesh(MeshKind kind) {
    // The first call builds every kind, not just the one asked for, and the language guarantees
    // this happens once even with several threads. The table is indexed by enum value, so
    // kMeshKinds has to list every kind for its slot to be filled.
    static const std::array<MeshData, kMeshKinds.size()> meshes = [] {
        std::array<MeshData, kMeshKinds.size()> all;
        for (MeshKind k : kMeshKinds)
            all[std::size_t(k)] = withPoints(build(k));
        return all;
    }();
    return meshes[std::size_t(kind)];
}

bool FieldType<MeshName>::read(FieldReader& r, MeshName& mesh) {
    // Read into a local first, so mesh keeps its old value on failure. A name that is no primitive
    // still succeeds and leaves kind() empty.
    std::string name;
    if (!FieldType<std::string>::read(r, name)) return false;
    mesh = MeshName(std::move(name));
    return true;
}

void FieldType<MeshName>::dump(const MeshName& mesh, nlohmann::json& out) {
    // Writes the name rather than the kind, so a mesh file's name survives being written and read
    // back.
    out = mesh.name();
}

} // namespace host
