// The frontend's particle and trail simulations, and the primitive meshes, against a small live world.

#include "app/app_host.h"
#include "host/audio/recording_backend.h"
#include "host/mesh/primitive_meshes.h"
#include "host/render/gl/effects.h"
#include "host/render/render_components.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace {

// Runs a real world and feeds it to the particle and trail simulations frame by frame, so that
// tests can count and collect what would be drawn.
class Effects : public ::testing::Test {
  protected:
    Effects() : host_(audio_, scratch_ / "prefs.json") {}

    host::World& world() { return host_.world(); }

    // Makes a system whose count is easy to predict: 20 particles at once, none after that, each
    // living for one second. Tests change the fields before the first frame, or call Play again
    // afterwards.
    host::ParticleSystem& particles(host::Vector3 at = {}) {
        host::SceneObject& o = world().createObject("Fx");
        o.transform().setLocalPosition(at);
        auto& ps = o.addComponent<host::ParticleSystem>();
        ps.burst = 20;
        ps.rate = 0;
        ps.lifetime = 1;
        ps.speed = 2;
        return ps;
    }

    /// Runs frames of `dt` and follows them with the simulations.
    void run(int frames, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) {
            // The world goes first, so the simulations see the positions and the clock of the
            // frame just run. Particles advance by the frame's length, while trails are given the
            // current time, by which their points age.
            world().runFrame(dt);
            fx_.update(world(), world().time().deltaTime());
            trails_.update(world(), world().time().time());
        }
    }

    test_support::ScratchFolder scratch_{"sandbox-effects"};
    // host_ is built from audio_ and scratch_, so both must be declared before it; being destroyed
    // in reverse order, they also outlive it.
    host::RecordingAudioBackend audio_;
    app::AppHost host_;
    host::ParticleEffects fx_;
    host::TrailEffects trails_;
};

TEST_F(Effects, ABurstAtPlayThenRateWhilePlayingAndNothingOutlivesItsLifetime) {
    auto& ps = particles();
    run(1);
    EXPECT_EQ(fx_.particleCount(), 20u) << "the burst of playOnActivate";
    run(60); // 1.2 s: the burst is gone
    EXPECT_EQ(fx_.particleCount(), 0u);

    ps.loop = true;
    ps.rate = 50;
    ps.burst = 0;
    ps.Play();
    // 25 frames of 0.02 s at 50 a second give 25 particles, and none has reached its lifetime of 1
    // s yet. One more or less is allowed for the fraction carried between frames.
    run(25); // 0.5 s at 50 a second
    EXPECT_NEAR(double(fx_.particleCount()), 25.0, 1.0);
    // Stop ends the emission but leaves the living particles to run out, which 1.2 s is enough
    // for.
    ps.Stop();
    run(60);
    EXPECT_EQ(fx_.particleCount(), 0u);
}

TEST_F(Effects, AHugeRateFillsTheSystemAndNoMore) {
    auto& ps = particles();
    ps.loop = true;
    ps.burst = 0;
    ps.rate = 3e38f; // its frame's count is far beyond any integer
    ps.Play();
    run(3);
    EXPECT_EQ(fx_.particleCount(), host::ParticleEffects::kMaxPerSystem);

    // Flung beyond any far plane in their first frame, where their distance would overflow: gone at once.
    ps.speed = 3e38f;
    // After 1.2 s the particles born at normal speed have died of age. The system still loops at
    // its huge rate, so a count of 0 also means that each new one is dropped in the update that
    // made it.
    run(60);
    EXPECT_EQ(fx_.particleCount(), 0u);
}

TEST(CameraLens, FieldOfViewAndClipPlanesAreHeldToWhatCanBeDrawn) {
    struct Case {
        float fieldOfView, near, far;
        host::Camera::Lens lens;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The field of view is held to 1 to 179 degrees and the near plane to 0.001 to 1e6. A far
    // plane that is not beyond the near one moves to 1.001 times it, as 2000 and 10 give 2002, and
    // an infinite one becomes 1e7. NaN, which no clamp can order, falls back to 60, 0.3 and 1000.
    const Case cases[] = {
        {60, 0.3f, 1000, {60, 0.3f, 1000}},   {0, 1, 1, {1, 1, 1.001f}},
        {180, -5, 0.5f, {179, 0.001f, 0.5f}}, {nan, nan, nan, {60, 0.3f, 1000}},
        {inf, inf, inf, {179, 1e6f, 1e7f}},   {-inf, 2000, 10, {1, 2000, 2002}},
    };
    for (const Case& c : cases) {
        host::Camera camera;
        camera.fieldOfView = c.fieldOfView;
        camera.near = c.near;
        camera.far = c.far;
        const host::Camera::Lens l = camera.lens();
        EXPECT_FLOAT_EQ(l.fieldOfView, c.lens.fieldOfView) << c.fieldOfView;
        EXPECT_FLOAT_EQ(l.near, c.lens.near) << c.near;
        EXPECT_FLOAT_EQ(l.far, c.lens.far) << c.far;
        // A projection divides by the difference of the two planes, so they must never meet, even
        // after rounding to float.
        EXPECT_GT(l.far, l.near);
    }
}

TEST_F(Effects, GravityPullsDownAndNegativeGravityLifts) {
    // The systems stand 10 apart so that the sign of x tells their particles apart later: at speed
    // 2 for 0.4 s a particle covers about 0.8, far less than the 5 to the middle.
    auto& falling = particles({-5, 0, 0});
    falling.gravity = 30;
    auto& rising = particles({5, 0, 0});
    rising.gravity = -30;
    run(20);
    std::vector<host::Billboard> out;
    fx_.collect(out);
    ASSERT_EQ(out.size(), 40u);
    double left = 0, right = 0;
    for (const auto& b : out)
        (b.position.x < 0 ? left : right) += b.position.y;
    // In 0.4 s a pull of 30 moves a particle by 30 * 0.4 * 0.4 / 2 = 2.4, while its launch can
    // undo about 0.8 at most. The average is therefore beyond 1 whichever way the particles were
    // thrown.
    EXPECT_LT(left / 20, -1.0);
    EXPECT_GT(right / 20, 1.0);
}

TEST_F(Effects, SizeAndColourFollowTheLifeCurves) {
    auto& ps = particles();
    ps.burst = 1;
    ps.lifetime = 10;
    ps.size = 2;
    // Flat curves make the result independent of the particle's exact age: the size is 2 * 0.5 = 1
    // at any moment. The long lifetime keeps the only particle alive.
    ps.sizeOverLife.keys = {{0, 0.5f}, {1, 0.5f}};
    ps.colorOverLife.keys = {{0, {0, 1, 0, 1}}, {1, {0, 1, 0, 1}}};
    run(1);
    std::vector<host::Billboard> out;
    fx_.collect(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].size, 1.0f);
    EXPECT_EQ(out[0].color, (host::Color{0, 1, 0, 1}));
}

TEST_F(Effects, ClearEmptiesDeactivationHidesAndADestroyedSystemsParticlesLiveOn) {
    auto& cleared = particles();
    run(1);
    // Clear takes the particles away, and the frame after it shows that the burst is not fired a
    // second time.
    cleared.Clear();
    run(1);
    EXPECT_EQ(fx_.particleCount(), 0u);

    auto& hidden = particles();
    run(1);
    // The object still exists, so its system stays known, but its particles no longer count while
    // it is inactive.
    hidden.object().setActive(false);
    run(1);
    EXPECT_EQ(fx_.particleCount(), 0u);

    auto& gone = particles();
    run(1);
    world().destroy(gone.object());
    // 0.1 s is well within the lifetime, so all 20 must still be there although their object is
    // gone; the two earlier systems add nothing to the count.
    run(5);
    EXPECT_EQ(fx_.particleCount(), 20u);
    run(60);
    EXPECT_EQ(fx_.particleCount(), 0u);
    // The destroyed system is forgotten along with its last particle, so records of dead objects
    // do not pile up.
    EXPECT_EQ(fx_.systemCount(), 2u) << "the two live systems only";
}

TEST_F(Effects, TrailsLeavePointsAsTheObjectMovesAndDropThemWithAge) {
    host::SceneObject& comet = world().createObject("Comet");
    auto& trail = comet.addComponent<host::TrailRenderer>();
    trail.time = 0.5f;
    trail.minVertexDistance = 0.1f;
    // The width runs from 1 at the head to 0 at the end of the trail, so the head's width can be
    // measured below.
    trail.widthCurve.keys = {{0, 1}, {1, 0}};
    run(1);
    ASSERT_EQ(trails_.trailCount(), 1u);
    for (int i = 0; i < 10; ++i) { // 0.05 per frame: a point every other frame
        comet.transform().setLocalPosition({0.05f * float(i + 1), 0, 0});
        run(1);
    }
    // Half a unit of travel with a point at every 0.1 gives about 5, and the first point and the
    // head make 7. The range allows one either way because steps of 0.05 do not add up exactly in
    // float. After 0.2 s no point is old enough to go.
    EXPECT_GE(trails_.pointCount(0), 6u);
    EXPECT_LE(trails_.pointCount(0), 8u);

    std::vector<host::TrailVertex> ribbon;
    trails_.collect({0, 0, -10}, ribbon);
    ASSERT_FALSE(ribbon.empty());
    // Each stretch of the ribbon is two separate triangles, so the vertices come in sixes.
    EXPECT_EQ(ribbon.size() % 6, 0u);
    // The head is a full unit wide, facing the eye: its two sides differ along y only.
    EXPECT_NEAR(distance(ribbon[0].position, ribbon[1].position), 1.0, 1e-3);
    EXPECT_NEAR(ribbon[0].position.x, ribbon[1].position.x, 1e-4);

    run(40); // still for 0.8 s: only the head and its first point are left
    EXPECT_LE(trails_.pointCount(0), 2u);
    trail.Clear();
    run(1);
    EXPECT_EQ(trails_.pointCount(0), 0u);
}

/// Every triangle's winding agrees with its vertices' normals, which have unit length.
void expectOutwardWinding(const host::MeshData& m) {
    // The assertions leave only this function, not the test that called it, so a caller goes on
    // with its next mesh or check after a failure here.
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // Every index is checked before the loop below uses it to read a vertex.
    for (std::uint32_t i : m.indices)
        ASSERT_LT(i, m.vertices.size());
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const auto& a = m.vertices[m.indices[t]];
        const auto& b = m.vertices[m.indices[t + 1]];
        const auto& c = m.vertices[m.indices[t + 2]];
        // The cross product of two edges points to the side from which the corners run in winding
        // order. A positive dot product with the summed normals means that this is the side the
        // normals face.
        const host::Vector3 face = cross(b.position - a.position, c.position - a.position);
        // A triangle without area has no direction to compare, so it is passed over.
        if (face.sqrMagnitude() < 1e-12f) continue; // the sphere's poles
        ASSERT_GT(dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << t / 3;
    }
    for (const auto& v : m.vertices)
        EXPECT_NEAR(v.normal.magnitude(), 1.0, 1e-4);
}

TEST(Meshes, EveryPrimitiveIsClosedUnderOutwardWinding) {
    for (host::MeshKind kind : host::kMeshKinds) {
        SCOPED_TRACE(host::meshName(kind));
        // Name and kind must lead back to each other for each kind; a name that is no primitive's
        // gives no kind, as the last line of the test checks.
        EXPECT_EQ(host::meshKindOf(host::meshName(kind)), kind);
        expectOutwardWinding(host::primitiveMesh(kind));
    }
    EXPECT_FALSE(host::meshKindOf("teapot.obj"));
}

TEST(Meshes, ADrawnCylinderIsThePrimitivesShapeWithItsSidesSharedAndItsCapsFanned) {
    const host::MeshData& primitive = host::primitiveMesh(host::MeshKind::Cylinder);
    // 3 is the fewest sides that enclose anything; there each cap's fan is a single triangle.
    for (int sides : {24, 16, 12, 8, 3}) {
        SCOPED_TRACE(sides);
        const host::MeshData m = host::drawnCylinder(sides);
        expectOutwardWinding(m);
        // Two vertices a side for the side, one for each cap: side triangles and fans of sides - 2.
        EXPECT_EQ(m.vertices.size(), std::size_t(4 * sides));
        // For 8 sides that is 32 vertices, 16 side triangles and two caps of 6, or 3 * 28 = 84
        // indices.
        EXPECT_EQ(m.indices.size(), std::size_t(3 * (2 * sides + 2 * (sides - 2))));
        if (sides != 24) continue;
        // At the primitive's own number of sides, the same corners with the same normals.
        for (const host::MeshVertex& v : m.vertices) {
            // Vertices are looked up by value, because the two meshes share and order theirs
            // differently and an index in one says nothing about the other.
            const bool found =
                std::any_of(primitive.vertices.begin(), primitive.vertices.end(), [&](const auto& p) {
                    return (p.position - v.position).magnitude() < 1e-6f &&
                           (p.normal - v.normal).magnitude() < 1e-6f;
                });
            EXPECT_TRUE(found) << v.position.x << ", " << v.position.y << ", " << v.position.z;
        }
    }
}

TEST(Meshes, WithoutEmptyTrianglesKeepsEveryOtherTriangleInOrderAndOnlyTheVerticesTheyUseOnce) {
    // The result is four times the area squared, which is enough here: it is only compared with
    // zero, and no square root is needed.
    const auto area = [](const host::MeshData& m, std::size_t t) {
        const host::Vector3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                            c = m.vertices[m.indices[t + 2]].position;
        return cross(b - a, c - a).sqrMagnitude();
    };
    for (host::MeshKind kind : host::kMeshKinds) {
        SCOPED_TRACE(host::meshName(kind));
        const host::MeshData& whole = host::primitiveMesh(kind);
        const host::MeshData drawn = host::withoutEmptyTriangles(whole);
        std::vector<std::uint32_t> kept; // the whole mesh's indices of its triangles with an area
        for (std::size_t t = 0; t < whole.indices.size(); t += 3)
            if (area(whole, t) > 0) kept.insert(kept.end(), &whole.indices[t], &whole.indices[t] + 3);
        ASSERT_EQ(drawn.indices.size(), kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // The two meshes number their vertices differently, so each corner is followed through
            // its own mesh's indices and compared by position and normal. Going index by index
            // also proves the order of the triangles and their winding.
            const host::MeshVertex &a = drawn.vertices[drawn.indices[i]], &b = whole.vertices[kept[i]];
            ASSERT_EQ(a.position, b.position) << "index " << i;
            ASSERT_EQ(a.normal, b.normal) << "index " << i;
        }
        // Marks each vertex that an index reaches; one left unmarked would be dead weight from a
        // dropped triangle.
        std::vector<bool> used(drawn.vertices.size());
        for (std::uint32_t i : drawn.indices)
            used[i] = true;
        EXPECT_EQ(std::count(used.begin(), used.end(), false), 0);
        // Compares each pair once. Two vertices may share a position if their normals differ, as
        // at a hard edge, but not both.
        for (std::size_t i = 0; i < drawn.vertices.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                ASSERT_FALSE(drawn.vertices[i].position == drawn.vertices[j].position &&
                             drawn.vertices[i].normal == drawn.vertices[j].normal)
                    << "vertices " << j << " and " << i;
        EXPECT_EQ(drawn.twoSided, whole.twoSided);
    }
    // The wedge's faces were fanned through corners that their outlines pass twice: three quads and two
    // triangles are left.
    const host::MeshData wedge = host::withoutEmptyTriangles(host::primitiveMesh(host::MeshKind::Wedge));
    // Three quads of 4 corners and two triangles of 3 make 18 vertices, since faces with different
    // normals share none; 3 * 6 + 2 * 3 makes 24 indices.
    EXPECT_EQ(wedge.vertices.size(), 18u);
    EXPECT_EQ(wedge.indices.size(), 24u);
}

TEST(Meshes, PrimitivesHaveTheirUsualSizes) {
    auto extent = [](host::MeshKind kind) {
        // The bounds start inside out, so the first vertex replaces both of them.
        host::Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const auto& v : host::primitiveMesh(kind).vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        return hi - lo;
    };
    // Sizes are measured from the lowest to the highest vertex on each axis, so the flat plane and
    // quad have one extent of zero.
    const struct {
        host::MeshKind kind;
        host::Vector3 size;
    } cases[] = {{host::MeshKind::Box, {1, 1, 1}},      {host::MeshKind::Sphere, {1, 1, 1}},
                 {host::MeshKind::Cylinder, {1, 2, 1}}, {host::MeshKind::Capsule, {1, 2, 1}},
                 {host::MeshKind::Plane, {10, 0, 10}},  {host::MeshKind::Quad, {1, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(host::meshName(c.kind));
        const host::Vector3 e = extent(c.kind);
        EXPECT_NEAR(e.x, c.size.x, 1e-3);
        EXPECT_NEAR(e.y, c.size.y, 1e-3);
        EXPECT_NEAR(e.z, c.size.z, 1e-3);
    }
}

} // namespace
