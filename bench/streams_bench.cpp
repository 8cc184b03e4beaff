// One frame of the held-control attacks, headless: a tank driven by both of its joysticks held, firing
// every 0.25 s; 200 bullets in flight with trails; a nuclear blast growing its shock wave and driving its
// light. Timed through World::runFrame at 60 frames a second; the physics step is timed apart by a
// PhysicsWorld that wraps the Bullet backend, so the figure beside it can be read off. The scene is
// bench/data/scenes/Streams.scene.json, written by bench/data/make_streams_scene.py.

#include "app/app_host.h"
#include "host/audio/recording_backend.h"
#include "host/physics/physics_world.h"
#include "host/scene/world.h"
#include "host/ui/joystick_pad.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_system.h"
#include "temp_folder.h"
#include "timed_physics.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;
using Clock = std::chrono::steady_clock;

/// Holds a joystick at a share of its radius from the centre, as a press and a drag there would.
void hold(host::World& world, const char* path, float x, float y) {
    auto* stick = world.find(path)->findComponent<host::JoystickPad>();
    const host::Vector2 centre = stick->object().findComponent<host::RectTransform>()->screenRect().center();
    const float reach = stick->radius * world.ui().scale();
    host::PointerEvent e;
    e.x = centre.x + x * reach;
    e.y = centre.y - y * reach;
    world.runAs(*stick, [&] { stick->onPointerDown(e); });
}

void BM_StreamsFrame(benchmark::State& state) {
    bench::TempFolder folder;
    host::RecordingAudioBackend audio;
    app::AppHost host(audio, folder.path() / "prefs.json");
    auto physics = std::make_unique<bench::TimedPhysics>(host.world());
    bench::TimedPhysics& timed = *physics;
    host.scene().setPhysics(std::move(physics));
    std::string error;
    if (!host.openData(std::filesystem::path(SANDBOX_SOURCE_DIR) / "bench/data", error) ||
        !host.loadFirstScene("Streams", error))
        throw std::runtime_error(error);
    host::World& world = host.world();
    world.runFrame(kFrame);
    hold(world, "/Canvas/MoveStick", 0.6f, 0.6f);
    hold(world, "/Canvas/AimStick", -0.8f, 0.3f);
    for (int i = 0; i < 30; ++i) // the shells the tank keeps in flight come to their steady number
        world.runFrame(kFrame);
    timed.takeStepSeconds();

    double frameSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        world.runFrame(kFrame);
        frameSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double physicsSeconds = timed.takeStepSeconds();
    const double frames = double(state.iterations());
    state.counters["frame_us"] = frameSeconds / frames * 1e6;
    state.counters["physics_us"] = physicsSeconds / frames * 1e6;
    state.counters["beside_physics_us"] = (frameSeconds - physicsSeconds) / frames * 1e6;
    state.counters["blast_alive"] = world.find("/Blast") ? 1 : 0;
    int shells = 0, rounds = 0;
    for (const host::SceneObject* root : world.roots()) {
        shells += root->name() == "Shell";
        rounds += root->name().starts_with("Round") && root->activeSelf();
    }
    state.counters["shells_in_flight"] = shells;
    state.counters["bullets_alive"] = rounds;
}
// 1,500 frames are 25 s of game time: the blast, which goes after 40 s, grows throughout.
BENCHMARK(BM_StreamsFrame)->Iterations(1500)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace
