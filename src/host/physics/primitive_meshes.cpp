/*
 * Builds the triangles of six primitives in code and hands them out by name. Box, plane and quad
 * lay out their vertices directly, while sphere, cylinder and capsule give lathe() a profile of
 * (height, radius) rings to spin around the y axis. Callers get pointers into shared static data.
 */
#include "host/physics/primitive_meshes.h"

#include <cmath>
#include <numbers>

namespace host {

namespace {

constexpr int kSegments = 16; // around the vertical axis

// Splits the quad along a-c. Corner order sets the facing: (b - a) × (c - a) points out of the
// front, so reversed corners would turn the face around.
void addQuad(MeshData& m, int a, int b, int c, int d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

MeshData box() {
    MeshData m;
    // Bits 0, 1 and 2 of i pick the positive side on x, y and z: vertex 5 (binary 101) is (0.5,
    // -0.5, 0.5). The face lists below depend on this numbering.
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    addQuad(m, 0, 2, 3, 1); // -z
    addQuad(m, 4, 5, 7, 6); // +z
    addQuad(m, 0, 4, 6, 2); // -x
    addQuad(m, 1, 3, 7, 5); // +x
    addQuad(m, 0, 1, 5, 4); // -y
    addQuad(m, 2, 6, 7, 3); // +y
    return m;
}

// Rings of vertices from bottom to top, each `kSegments` around, closed by a bottom and a top pole.
MeshData lathe(const std::vector<std::pair<float, float>>& rings, float bottom, float top) {
    MeshData m;
    m.vertices.push_back({0, bottom, 0});
    for (const auto& [y, r] : rings)
        for (int s = 0; s < kSegments; ++s) {
            const float a = 2 * std::numbers::pi_v<float> * float(s) / kSegments;
            m.vertices.push_back({r * std::cos(a), y, r * std::sin(a)});
        }
    m.vertices.push_back({0, top, 0});
    const int last = int(m.vertices.size()) - 1;
    const int ringCount = int(rings.size());
    // The 1 skips the bottom pole; the modulo closes the ring, so at(0, 16) is vertex 1 again,
    // like at(0, 0).
    auto at = [](int ring, int s) { return 1 + ring * kSegments + (s % kSegments); };
    for (int s = 0; s < kSegments; ++s) {
        m.indices.insert(m.indices.end(), {0, at(0, s), at(0, s + 1)});
        // Runs opposite to the bottom fan, so that both face outward.
        m.indices.insert(m.indices.end(), {last, at(ringCount - 1, s + 1), at(ringCount - 1, s)});
        for (int ring = 0; ring + 1 < ringCount; ++ring)
            addQuad(m, at(ring, s), at(ring + 1, s), at(ring + 1, s + 1), at(ring, s + 1));
    }
    return m;
}

MeshData sphere() {
    std::vector<std::pair<float, float>> rings;
    constexpr int kRings = 8;
    // Leaves out i = 0 and i = 8, where the poles stand. Of the 7 rings, i = 4 is the equator:
    // angle 0, height 0, radius 0.5.
    for (int i = 1; i < kRings; ++i) {
        const float a = std::numbers::pi_v<float> * (float(i) / kRings - 0.5f);
        rings.emplace_back(0.5f * std::sin(a), 0.5f * std::cos(a));
    }
    return lathe(rings, -0.5f, 0.5f);
}

MeshData cylinder() {
    // Each pole lies at the height of its ring, so the fans become flat discs.
    return lathe({{-1, 0.5f}, {1, 0.5f}}, -1, 1);
}

MeshData capsule() {
    std::vector<std::pair<float, float>> rings;
    constexpr int kCapRings = 4;
    for (int i = 1; i <= kCapRings; ++i) { // lower cap, from the pole to the equator
        const float a = 0.5f * std::numbers::pi_v<float> * float(i) / kCapRings;
        rings.emplace_back(-0.5f - 0.5f * std::cos(a), 0.5f * std::sin(a));
    }
    // The equator ring occurs in both loops, at y = -0.5 and y = 0.5; the band between the two is
    // the straight side.
    for (int i = kCapRings; i >= 1; --i) {
        const float a = 0.5f * std::numbers::pi_v<float> * float(i) / kCapRings;
        rings.emplace_back(0.5f + 0.5f * std::cos(a), 0.5f * std::sin(a));
    }
    return lathe(rings, -1, 1);
}

MeshData plane() {
    MeshData m;
    constexpr int kCells = 10;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            m.vertices.push_back({float(x) - 5, 0, float(z) - 5});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            // Rows hold 11 vertices for 10 cells: the cell at x = 0, z = 1 has a = 11 and corners
            // 11, 22, 23, 12.
            const int a = z * (kCells + 1) + x;
            addQuad(m, a, a + kCells + 1, a + kCells + 2, a + 1);
        }
    return m;
}

MeshData quad() {
    MeshData m;
    m.vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    addQuad(m, 0, 3, 2, 1);
    return m;
}

} // namespace

const MeshData* primitiveMesh(std::string_view name) {
    // The first call builds all six; the language makes this initialization thread-safe.
    static const MeshData kBox = box(), kSphere = sphere(), kCylinder = cylinder(), kCapsule = capsule(),
                          kPlane = plane(), kQuad = quad();
    if (name == "box") return &kBox;
    if (name == "sphere") return &kSphere;
    if (name == "cylinder") return &kCylinder;
    if (name == "capsule") return &kCapsule;
    if (name == "plane") return &kPlane;
    if (name == "quad") return &kQuad;
    return nullptr;
}

} // namespace host
