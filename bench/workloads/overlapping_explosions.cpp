// Workload I: N copies of the Gameplay scene's Explosion template (its particles, its sound, the kinematic
// blast sphere and the static scorch sphere, both triggers) made in one frame at one spot (or scattered
// over a cube SPREAD metres wide), then 1 s of frames at 60 frames a second. Times the frame of the copies
// and the frames after them (and, apart, the longest frame until the explosions are gone), counts the pairs
// and contact manifolds the simulation holds after the first (and the trigger volumes it keeps apart, with
// the depth of their tree), and reports the process's peak resident memory, so one count is one run of the
// program.

#include "workloads.h"

#include "app/app_host.h"
#include "bench_host.h"
#include "host/audio/recording_backend.h"
#include "host/physics/physics_world.h"
#include "host/scene/world.h"

#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;
constexpr int kFrames = 60;
constexpr int kEndFrames = 5 * 60; // after the first second, at most this many more for the explosions to end

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

} // namespace

int runWorkloadI(const std::vector<std::string>& args) {
    int count = 1000;
    int spread = 0; // metres: the copies are scattered over a cube this wide instead of in one spot
    const auto number = [](const std::string& text, int& value) {
        return std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
    };
    if (args.size() > 2 || (!args.empty() && (!number(args[0], count) || count <= 0)) ||
        (args.size() == 2 && (!number(args[1], spread) || spread < 0))) {
        std::fputs("sandbox-bench: I takes one positive count of explosions and a spread in metres\n",
                   stderr);
        return 2;
    }
    TempFolder folder;
    host::RecordingAudioBackend audio;
    app::AppHost host(audio, folder.path() / "prefs.json");
    host.prefs().setInt("DirectPlay", 1);
    std::string error;
    if (!host.openData(std::string(SANDBOX_SOURCE_DIR) + "/data", error) ||
        !host.loadFirstScene("Gameplay", error)) {
        std::fprintf(stderr, "sandbox-bench: I: %s\n", error.c_str());
        return 1;
    }
    host::World& world = host.world();
    for (int i = 0; i < 10; ++i)
        world.runFrame(kFrame);
    const host::SceneObject* explosion = nullptr;
    for (const host::SceneObject* t : world.templates())
        if (t->name() == "Explosion") explosion = t;
    if (!explosion) {
        std::fputs("sandbox-bench: I: the Gameplay scene has no Explosion template\n", stderr);
        return 1;
    }
    const double startMb = peakResidentMegabytes();
    const std::size_t objectsBefore = world.objectCount();
    // High above the room, so that only the explosions meet each other.
    const host::Vector3 spot(0, 200, 0);
    const auto start = Clock::now();
    try {
        for (int i = 0; i < count; ++i) {
            // A fixed scatter (Weyl sequences), the same in every run.
            const auto at = [i, spread](double step) {
                const double unit = double(i + 1) * step;
                return float((unit - std::floor(unit) - 0.5) * spread);
            };
            const host::Vector3 offset(at(0.7548776662), at(0.5698402910), at(0.4301597090));
            world.copy(*explosion, spot + offset, host::Quaternion::identity());
        }
    } catch (const host::ObjectBudgetExceeded&) {
        std::fprintf(stderr, "sandbox-bench: I: %d explosions are past the object budget of %zu objects\n",
                     count, world.objectBudget());
        return 1;
    }
    world.runFrame(kFrame);
    const double firstFrame = seconds(Clock::now() - start);
    const host::PhysicsStats held = world.physics().stats();
    double worst = 0;
    for (int i = 0; i < kFrames; ++i) {
        const auto frameStart = Clock::now();
        world.runFrame(kFrame);
        worst = std::max(worst, seconds(Clock::now() - frameStart));
    }
    const double total = seconds(Clock::now() - start);
    // Then on until the explosions have destroyed themselves (3 s after they came): the frame they all
    // go in, untimed above, frees thousands of objects at once.
    double ending = 0;
    for (int i = 0; i < kEndFrames && world.objectCount() > objectsBefore; ++i) {
        const auto frameStart = Clock::now();
        world.runFrame(kFrame);
        ending = std::max(ending, seconds(Clock::now() - frameStart));
    }
    if (world.objectCount() > objectsBefore) {
        std::fputs("sandbox-bench: I: the explosions outlived the frames given them\n", stderr);
        return 1;
    }
    Result r;
    r.add("explosions", (long long)count)
        .add("spread_m", (long long)spread)
        .add("first_frame_s", firstFrame, 3)
        .add("worst_later_frame_s", worst, 3)
        .add("total_s", total, 3)
        .add("ending_frame_s", ending, 3)
        .add("pairs", (long long)held.pairs)
        .add("manifolds", (long long)held.manifolds)
        .add("unheard_triggers", (long long)held.unheardTriggers)
        .add("unheard_tree_depth", (long long)held.unheardTreeDepth)
        .add("peak_rss_before_mb", startMb, 1)
        .add("peak_rss_mb", peakResidentMegabytes(), 1);
    std::puts(r.line("I").c_str());
    return 0;
}

} // namespace bench
