// Workloads E and H: the shipped Gameplay scene, headless; breakable structures break at the same instant,
// then frames at 60 frames a second are timed. The physics steps are timed apart (TimedPhysics), and the
// simulation's bodies and contacts are read after every frame.
//   E: every structure of one environment, 5 s.
//   H: every structure of all three environments in one room, each breaking several times over, 10 s.

#include "timed_physics.h"
#include "workloads.h"

#include "app/app_host.h"
#include "app/mass_breakup.h"
#include "bench_host.h"
#include "host/audio/recording_backend.h"
#include "host/physics/rigid_body.h"
#include "host/scene/world.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// This thread's processor time in milliseconds: on a shared machine a frame's wall time also counts the
// time the core gave to other work.
double threadCpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Walks the whole world, so the caller keeps it outside the timed part of a frame. Objects that
// are inactive, themselves or through a parent, don't count.
int awakeDebris(host::World& world) {
    int awake = 0;
    world.forEachObject([&awake](host::SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (auto* body = o.findComponent<host::RigidBody>(); body && body->isDebris() && !body->isSleeping())
            ++awake;
    });
    return awake;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

/// The environment named on the command line (jail, classroom, spacestation), as its stored level.
std::optional<int> levelNamed(const std::string& name) {
    const std::vector<std::string> names = {"jail", "classroom", "spacestation"};
    const auto it = std::find(names.begin(), names.end(), lower(name));
    if (it == names.end()) return std::nullopt;
    return int(it - names.begin());
}

/// The Gameplay scene with the environment stored and the gameplay interface open, its physics timed, after
/// 30 frames of start-up.
class GameplayBench {
  public:
    explicit GameplayBench(int level) : host_(audio_, folder_.path() / "prefs.json") {
        host_.prefs().setInt("MyLevel", level);
        host_.prefs().setInt("DirectPlay", 1);
        auto physics = std::make_unique<TimedPhysics>(host_.world());
        timed_ = physics.get();
        host_.scene().setPhysics(std::move(physics));
    }

    [[nodiscard]] bool open(const char* bench) {
        std::string error;
        if (!host_.openData(std::string(SANDBOX_SOURCE_DIR) + "/data", error) ||
            !host_.loadFirstScene("Gameplay", error)) {
            std::fprintf(stderr, "sandbox-bench: %s: %s\n", bench, error.c_str());
            return false;
        }
        for (int i = 0; i < 30; ++i) // start-up and a settled room
            world().runFrame(kFrame);
        return true;
    }

    [[nodiscard]] host::World& world() { return host_.world(); }
    [[nodiscard]] TimedPhysics& physics() { return *timed_; }

  private:
    TempFolder folder_;
    host::RecordingAudioBackend audio_;
    app::AppHost host_;
    TimedPhysics* timed_ = nullptr;
};

/// What a run of timed frames measured.
struct Frames {
    std::vector<double> ms;
    std::vector<double> cpuMs; // the same frames in processor time
    double total = 0, physics = 0;
    double worstPhysics = 0; // the most a frame's fixed steps took
    int awakeDebrisMax = 0;
    host::PhysicsStats peak;    // the most of each figure seen after a frame
    double contactsPerStep = 0; // touching pairs, averaged over the frames that stepped
    double asleepAt = -1;       // seconds after the break when no debris was awake any more, or -1
    std::string perFrame; // one line a frame: ms, processor ms, physics ms, awake, contacts, points, parked

    [[nodiscard]] double sorted(double fraction) const { return sortedOf(ms, fraction); }
    [[nodiscard]] double sortedCpu(double fraction) const { return sortedOf(cpuMs, fraction); }
    [[nodiscard]] static double sortedOf(std::vector<double> s, double fraction) {
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, std::size_t(fraction * double(s.size())))];
    }
};

Frames timeFrames(GameplayBench& bench, int count) {
    Frames f;
    bench.physics().takeStepSeconds();
    long long contacts = 0;
    int stepped = 0;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMillis();
        bench.world().runFrame(kFrame);
        const double ms = millis(Clock::now() - start);
        f.cpuMs.push_back(threadCpuMillis() - cpuStart);
        f.ms.push_back(ms);
        f.total += ms;
        const double physicsMs = bench.physics().takeStepSeconds() * 1000;
        f.physics += physicsMs;
        f.worstPhysics = std::max(f.worstPhysics, physicsMs);
        const int awake = awakeDebris(bench.world());
        f.awakeDebrisMax = std::max(f.awakeDebrisMax, awake);
        if (awake > 0)
            f.asleepAt = -1;
        else if (f.asleepAt < 0)
            f.asleepAt = double(i + 1) * kFrame;
        const host::PhysicsStats s = bench.physics().stats();
        f.peak.bodies = std::max(f.peak.bodies, s.bodies);
        f.peak.awakeBodies = std::max(f.peak.awakeBodies, s.awakeBodies);
        f.peak.debris = std::max(f.peak.debris, s.debris);
        f.peak.frozenDebris = std::max(f.peak.frozenDebris, s.frozenDebris);
        f.peak.touchingPairs = std::max(f.peak.touchingPairs, s.touchingPairs);
        f.peak.contactPoints = std::max(f.peak.contactPoints, s.contactPoints);
        char line[128];
        std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f %d %d %d %d\n", i, ms, f.cpuMs.back(), physicsMs,
                      s.awakeBodies, s.touchingPairs, s.contactPoints, s.frozenDebris);
        f.perFrame += line;
        if (physicsMs > 0) {
            contacts += s.touchingPairs;
            ++stepped;
        }
    }
    f.contactsPerStep = stepped ? double(contacts) / stepped : 0;
    return f;
}

} // namespace

int runWorkloadE(const std::vector<std::string>& args) {
    int level = 1;
    if (args.size() > 1) {
        std::fputs("sandbox-bench: E takes one environment: jail, classroom or spacestation\n", stderr);
        return 2;
    }
    if (!args.empty()) {
        const std::optional<int> named = levelNamed(args[0]);
        if (!named) {
            std::fprintf(stderr, "sandbox-bench: E: no environment '%s'\n", args[0].c_str());
            return 2;
        }
        level = *named;
    }

    GameplayBench bench(level);
    if (!bench.open("E")) return 1;
    host::World& world = bench.world();
    const auto breakStart = Clock::now();
    const app::Breakup broke = app::breakAll(world, app::activeStructures(world));
    const double breakMs = millis(Clock::now() - breakStart);

    const Frames f = timeFrames(bench, 300); // 5 s
    Result r;
    r.add("environment", (long long)level)
        .add("structures", (long long)broke.structures)
        .add("pieces", (long long)broke.pieces)
        .add("break_ms", breakMs, 2)
        .add("median_frame_ms", f.sorted(0.5), 3)
        .add("worst_frame_ms", f.sorted(1), 3)
        .add("first_frame_ms", f.ms.front(), 3)
        .add("worst_physics_ms", f.worstPhysics, 3)
        .add("physics_share", f.total > 0 ? f.physics / f.total : 0, 3)
        .add("awake_debris_max", (long long)f.awakeDebrisMax)
        .add("awake_debris_end", (long long)awakeDebris(world))
        .add("debris_budget", (long long)bench.physics().inner().debrisBudget());
    std::puts(r.line("E").c_str());
    return 0;
}

int runWorkloadH(const std::vector<std::string>& args) {
    int level = 1, layers = 3;
    std::string perFramePath;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        int n = 0;
        if (a == "--per-frame" && i + 1 < args.size()) {
            perFramePath = args[++i];
        } else if (const std::optional<int> named = levelNamed(a)) {
            level = *named;
        } else if (std::from_chars(a.data(), a.data() + a.size(), n).ptr == a.data() + a.size() && n >= 1 &&
                   n <= 10) {
            layers = n;
        } else {
            std::fprintf(stderr,
                         "sandbox-bench: H takes a room (jail, classroom, spacestation) and a count of "
                         "layers (1 to 10) and --per-frame FILE, not '%s'\n",
                         a.c_str());
            return 2;
        }
    }

    GameplayBench bench(level);
    if (!bench.open("H")) return 1;
    host::World& world = bench.world();
    host::PhysicsWorld& physics = bench.physics().inner();
    const host::Vector3 gravity = physics.gravity();
    const auto breakStart = Clock::now();
    const app::Breakup broke = app::breakEverywhere(world, layers);
    const double breakMs = millis(Clock::now() - breakStart);
    // Every piece stays in play and in the room: the budget is no lower than what broke, and the gravity the
    // glass panes tipped sideways (which would carry the heap out of the room's open side) is set back.
    bench.physics().setGravity(gravity);
    physics.setDebrisBudget(std::max(physics.debrisBudget(), broke.pieces));
    const Frames f = timeFrames(bench, 600); // 10 s
    const host::PhysicsStats end = physics.stats();
    if (!perFramePath.empty()) {
        std::FILE* out = std::fopen(perFramePath.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "sandbox-bench: H: cannot write '%s'\n", perFramePath.c_str());
            return 1;
        }
        std::fputs("frame ms cpu_ms physics_ms awake contacts points parked\n", out);
        std::fputs(f.perFrame.c_str(), out);
        std::fclose(out);
    }
    Result r;
    r.add("room", (long long)level)
        .add("layers", (long long)layers)
        .add("structures", (long long)broke.structures)
        .add("pieces", (long long)broke.pieces)
        .add("break_ms", breakMs, 2)
        .add("median_frame_ms", f.sorted(0.5), 3)
        .add("p95_frame_ms", f.sorted(0.95), 3)
        .add("worst_frame_ms", f.sorted(1), 3)
        .add("worst_physics_ms", f.worstPhysics, 3)
        .add("median_frame_cpu_ms", f.sortedCpu(0.5), 3)
        .add("p95_frame_cpu_ms", f.sortedCpu(0.95), 3)
        .add("worst_frame_cpu_ms", f.sortedCpu(1), 3)
        .add("physics_share", f.total > 0 ? f.physics / f.total : 0, 3)
        .add("debris_end", (long long)end.debris)
        .add("awake_max", (long long)f.peak.awakeBodies)
        .add("awake_end", (long long)end.awakeBodies)
        .add("asleep_at_s", f.asleepAt, 2)
        .add("contacts_per_step", f.contactsPerStep, 0)
        .add("contacts_max", (long long)f.peak.touchingPairs)
        .add("points_max", (long long)f.peak.contactPoints)
        .add("frozen_max", (long long)f.peak.frozenDebris)
        .add("debris_budget", (long long)physics.debrisBudget());
    std::puts(r.line("H").c_str());
    return 0;
}

} // namespace bench
