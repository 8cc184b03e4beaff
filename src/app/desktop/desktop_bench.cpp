/*
 * Puts a repeatable load into the game and times the frames drawn under it. Boxes and particle
 * systems are added once after loading, while debris and the mass break-up come from beforeFrame
 * as the run goes on. In each frame the desktop loop calls beforeFrame first, addDrawnFrame after
 * painting if it draws, and frameEnded at the end; report then averages over the frames after the
 * warm-up. World, draw and paint times are performance counter ticks, but the thread's processor
 * time is in nanoseconds, so the two are converted differently.
 */
#include "app/desktop/desktop_bench.h"

#include "app/desktop/desktop.h"
#include "app/mass_breakup.h"

#include "host/data/scene_manager.h"
#include "host/physics/colliders.h"
#include "host/physics/physics_world.h"
#include "host/physics/rigid_body.h"
#include "host/render/gl/gl.h"
#include "host/render/gl/gl_renderer.h"
#include "host/render/render_components.h"
#include "host/render/render_quality.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace app {

namespace {

// Debris comes in batches, as from one break after another, so that earlier pieces are at rest when the
// next land.
constexpr int kDebrisBatch = 250;
constexpr double kSecondsBetweenBatches = 6; // of game time: long enough for a batch to fall asleep

/// A field of boxes and a few looping particle systems. With `bodies` every box is a rigid body over a
/// floor: the boxes stand far enough apart that each is an island of its own, those on the floor are put
/// to sleep at once, and one in twenty drops from above and settles.
void addBoxes(host::WorldApi& world, int boxes, int particleSystems, bool bodies) {
    // Somewhat more columns than rows: 100 boxes give ceil(sqrt(125)) = 12 columns and 9 rows, the
    // last one part filled.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(boxes) * 1.25))));
    const float spacing = bodies ? 0.6f : 0.55f; // a turned 0.4 box is 0.57 across
    if (bodies) {
        host::SceneObject& floor = world.createObject("BenchFloor");
        // The floor is 1 thick and centred at -0.5, so its top is at height 0.
        floor.transform().setLocalPosition({0, -0.5f, float(columns) * spacing / 2 - 4});
        floor.addComponent<host::BoxCollider>().setSize(
            {float(columns) * spacing + 4, 1, float(columns) * spacing + 4});
    }
    for (int i = 0; i < boxes; ++i) {
        host::SceneObject& box = world.createObject("BenchBox");
        const float x = float(i % columns), z = float(i / columns);
        const bool dropped = i % 20 == 0;
        // A box is 0.4 high, so a centre at 0.2 rests on the floor and one at 1.2 falls a full
        // unit. Without bodies the boxes hang at three heights: 0.2, 0.65 and 1.1.
        const float y = bodies ? (dropped ? 1.2f : 0.2f) : 0.2f + float(i % 3) * 0.45f;
        box.transform().setLocalPosition({(x - float(columns) / 2) * spacing, y, z * spacing - 4});
        box.transform().setLocalRotation(
            host::Quaternion::fromEuler(bodies ? 0.0f : float(i * 7 % 40), float(i * 37 % 360), 0));
        box.transform().setLocalScale({0.4f, 0.4f, 0.4f});
        auto& renderer = box.addComponent<host::MeshRenderer>();
        // Colours, like the angles, come from the index and not from random numbers, so each run
        // builds the same field.
        renderer.color = {0.5f + 0.4f * float(i % 5) / 4, 0.45f, 0.3f + 0.5f * float(i % 7) / 6, 1};
        if (bodies) {
            box.addComponent<host::BoxCollider>();
            auto& body = box.addComponent<host::RigidBody>();
            // The resting boxes already touch the floor, so they can sleep from the start and only
            // the dropped ones cost simulation time.
            if (!dropped) body.Sleep();
        }
    }
    for (int i = 0; i < particleSystems; ++i) {
        host::SceneObject& fx = world.createObject("BenchParticles");
        fx.transform().setLocalPosition({-6 + 3.0f * float(i), 1, 3});
        auto& ps = fx.addComponent<host::ParticleSystem>();
        ps.loop = true;
        ps.rate = 80;
        ps.lifetime = 1.5f;
        ps.speed = 2;
        ps.size = 0.5f;
        ps.gravity = -0.5f;
        ps.sizeOverLife.keys = {{0, 0.5f}, {1, 1.2f}};
        ps.colorOverLife.keys = {{0, {1, 0.8f, 0.3f, 1}}, {1, {0.3f, 0.3f, 0.3f, 0}}};
    }
}

/// Pieces [first, end) of `pieces` over the gameplay rooms' floor, as broken structures leave debris:
/// small boxes of a few sizes, marked as debris, dropped from just above the floor on a grid 40 cm apart.
void addDebris(host::WorldApi& world, int first, int end, int pieces) {
    // The grid is sized for all pieces and not for one batch, so that later batches go on where
    // earlier ones ended. With 1000 pieces the side is 32, and the first 250 fill rows 0 to 6 and
    // part of row 7.
    const int side = std::max(1, int(std::ceil(std::sqrt(double(pieces)))));
    constexpr float kSpacing = 0.4f;
    for (int i = first; i < end; ++i) {
        const float x = float(i % side), z = float(i / side);
        host::SceneObject& piece = world.createObject("BenchDebris");
        piece.transform().setLocalPosition({2 + (x - float(side) / 2) * kSpacing, 0.4f + 0.1f * float(i % 3),
                                            (z - float(side) / 2) * kSpacing});
        piece.transform().setLocalRotation(
            host::Quaternion::fromEuler(float(i * 13 % 90), float(i * 37 % 360), float(i * 7 % 45)));
        // Sizes run from 0.15 to 0.27, so the longest edge is 0.27 * 1.3 = 0.351, less than the
        // grid's spacing.
        const float size = 0.15f + 0.04f * float(i % 4);
        piece.transform().setLocalScale({size * 1.3f, size * 0.7f, size});
        piece.addComponent<host::MeshRenderer>().color = {0.55f + 0.1f * float(i % 3), 0.5f, 0.45f, 1};
        piece.addComponent<host::BoxCollider>();
        auto& body = piece.addComponent<host::RigidBody>();
        body.setMass(0.3f);
        body.setIsDebris(true);
    }
}

} // namespace

// The overlay and the report both print these names; a mode other than Auto and Low comes out as
// "high".
const char* qualityName(host::QualityMode mode) {
    return mode == host::QualityMode::Auto ? "auto" : mode == host::QualityMode::Low ? "low" : "high";
}

// The warm-up is a quarter of the run but at most 30 frames: 60 frames warm up for 15, 200 for 30.
DesktopBench::DesktopBench(const DesktopOptions& options)
    : options_(options), warmup_(std::min(30, options.frames / 4)) {}

void DesktopBench::addLoad(host::WorldApi& world) {
    if (options_.benchBoxes > 0)
        addBoxes(world, options_.benchBoxes, options_.benchParticleSystems, options_.benchBodies);
}

namespace {
// Processor time used by the calling thread alone, so time spent asleep or blocked does not count.
// Both readings of a difference must be taken on the same thread.
std::uint64_t threadCpuNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::uint64_t(t.tv_sec) * 1000000000u + std::uint64_t(t.tv_nsec);
}
} // namespace

void DesktopBench::beforeFrame(host::WorldApi& world) {
    // Read before the load is added, so the thread's figure includes the break-up and the debris,
    // which the world's time leaves out.
    frameThreadCpu_ = threadCpuNanoseconds();
    // A negative piecesBroken_ means that the break-up has not happened yet; storing the count
    // makes it happen once.
    if (options_.benchBreakAll > 0 && piecesBroken_ < 0 && world.time().frameCount() >= warmup_) {
        // As sandbox-bench H: every piece stays, and the gravity the glass tips sideways is set back.
        host::PhysicsWorld& physics = world.physics();
        const host::Vector3 gravity = physics.gravity();
        piecesBroken_ = app::breakEverywhere(world, options_.benchBreakAll).pieces;
        physics.setGravity(gravity);
        // The budget is raised to the number of pieces if it is lower, and is not reduced.
        physics.setDebrisBudget(std::max(physics.debrisBudget(), piecesBroken_));
    }
    // The integer division counts the batches already dropped: the first is due at 0 s, the second
    // at 6 s, the third at 12 s. 600 pieces come as 250, 250 and 100, the last cut short by the
    // minimum below.
    if (debrisAdded_ < options_.benchDebris &&
        world.time().time() >= kSecondsBetweenBatches * double(debrisAdded_ / kDebrisBatch)) {
        const int end = std::min(options_.benchDebris, debrisAdded_ + kDebrisBatch);
        addDebris(world, debrisAdded_, end, options_.benchDebris);
        debrisAdded_ = end;
    }
}

// Adds one drawn frame to the totals; frames of the warm-up are left out. The three times are
// ticks of the performance counter, as the desktop loop measured them.
void DesktopBench::addDrawnFrame(std::uint64_t world, std::uint64_t draw, std::uint64_t paint,
                                 const host::GlRenderer& renderer) {
    if (!measuring()) return;
    const float renderScale = renderer.renderScale();
    const bool shadowMapDrawn = renderer.stats().shadowMapDrawn;
    prepare_ += renderer.stats().prepareSeconds;
    world_ += world;
    draw_ += draw;
    paint_ += paint;
    const std::uint64_t cpu = world + draw + paint;
    worstCpu_ = std::max(worstCpu_, cpu);
    // Taken before the per-frame file is written, so that writing a line is not charged to the
    // frame it describes.
    const std::uint64_t threadCpu = threadCpuNanoseconds() - frameThreadCpu_;
    if (!options_.benchPerFrame.empty() && !perFrame_) {
        perFrame_.reset(std::fopen(options_.benchPerFrame.c_str(), "w"));
        if (!perFrame_) std::fprintf(stderr, "cannot write %s\n", options_.benchPerFrame.c_str());
    }
    if (perFrame_) {
        const double ms = 1000.0 / double(SDL_GetPerformanceFrequency());
        // Columns: frame number, then thread, world, draw and paint times in milliseconds, whether
        // the shadow map was drawn, shadow casters, meshes and draw calls.
        std::fprintf(perFrame_.get(), "%zu %.3f %.3f %.3f %.3f %d %zu %zu %d\n", drawnFrames_,
                     double(threadCpu) / 1e6, double(world) * ms, double(draw) * ms, double(paint) * ms,
                     shadowMapDrawn ? 1 : 0, renderer.stats().shadowCastersDrawn,
                     renderer.stats().meshInstances, renderer.stats().drawCalls);
        std::fflush(perFrame_.get());
    }
    // Four rings share one position, so all must be as long as lastCpu_. drawnFrames_ is advanced
    // in the last of the four writes; advancing it earlier would put one frame's figures into
    // different slots.
    lastThreadCpu_[drawnFrames_ % lastCpu_.size()] = threadCpu;
    lastWorld_[drawnFrames_ % lastCpu_.size()] = world;
    lastDraw_[drawnFrames_ % lastCpu_.size()] = draw;
    lastCpu_[drawnFrames_++ % lastCpu_.size()] = cpu;
    scale_ += renderScale;
    if (shadowMapDrawn) ++shadowMaps_;
    shadowCasters_ += renderer.stats().shadowCastersDrawn;
}

// Starts the clock once, when the count of finished frames equals the warm-up. glFinish waits for
// the graphics work still queued, so that the warm-up's drawing is not charged to the measured
// frames.
void DesktopBench::frameEnded(int frames) {
    if (frames != warmup_) return;
    glFinish();
    start_ = SDL_GetPerformanceCounter();
}

void DesktopBench::report(const host::WorldApi& world, const host::GlRenderer& renderer,
                          host::QualityMode quality, int width, int height, int frames) const {
    if (!options_.reportFps || !measuring()) return;
    // Waits for the last frames' graphics work, so that the measured time covers it.
    glFinish();
    const double frequency = double(SDL_GetPerformanceFrequency());
    const double seconds = double(SDL_GetPerformanceCounter() - start_) / frequency;
    const int measured = frames - warmup_;
    const int awake = world.physics().stats().awakeBodies;
    const auto ms = [&](std::uint64_t ticks) { return double(ticks) * 1000.0 / frequency / measured; };
    // A run shorter than the rings has filled only their first slots, so the sums stop there.
    const std::size_t last = std::min(drawnFrames_, lastCpu_.size());
    std::uint64_t lastTotal = 0, lastWorld = 0, lastDraw = 0, lastThreadCpu = 0;
    for (std::size_t i = 0; i < last; ++i) {
        lastThreadCpu += lastThreadCpu_[i];
        lastTotal += lastCpu_[i];
        lastWorld += lastWorld_[i];
        lastDraw += lastDraw_[i];
    }
    const auto lastMean = [&](std::uint64_t total) {
        return last ? double(total) * 1000.0 / frequency / double(last) : 0.0;
    };
    const double perTick = 1000.0 / frequency;
    // One line of key=value pairs; the arguments must keep the order of the format. Mesh, draw and
    // particle counts are those of the last frame drawn, while the times are means unless their
    // key says otherwise. particle_systems is 0 without boxes, because addLoad makes the systems
    // only along with them.
    std::printf(
        "RESULT bench=render scene=%s boxes=%d particle_systems=%d shadows=%s quality=%s size=%dx%d "
        "frames=%d fps=%.1f frame_ms=%.2f mean_render_scale=%.3f last_render_scale=%.2f shadow_map=%d "
        "shadow_maps_drawn=%d shadow_casters_drawn=%.1f "
        "world_ms=%.3f draw_ms=%.3f prepare_ms=%.3f paint_ms=%.3f cpu_worst_ms=%.3f cpu_last_60_ms=%.3f "
        "world_last_60_ms=%.3f draw_last_60_ms=%.3f thread_cpu_last_60_ms=%.3f draws=%d meshes=%zu "
        "particles=%zu awake_bodies=%d pieces_broken=%d\n",
        world.scenes().activeName().c_str(), options_.benchBoxes,
        options_.benchBoxes > 0 ? options_.benchParticleSystems : 0, options_.shadows ? "on" : "off",
        qualityName(quality), width, height, measured, double(measured) / seconds,
        seconds * 1000.0 / measured, scale_ / measured, double(renderer.renderScale()),
        renderer.shadowMapSize(), shadowMaps_, double(shadowCasters_) / measured, ms(world_), ms(draw_),
        prepare_ * 1000.0 / measured, ms(paint_), double(worstCpu_) * perTick, lastMean(lastTotal),
        lastMean(lastWorld), lastMean(lastDraw), last ? double(lastThreadCpu) / 1e6 / double(last) : 0.0,
        renderer.stats().drawCalls, renderer.stats().meshInstances, renderer.stats().particles, awake,
        std::max(piecesBroken_, 0));
}

} // namespace app
