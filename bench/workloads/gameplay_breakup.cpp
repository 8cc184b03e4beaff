// Workload E: the shipped Gameplay scene, headless, in one environment; every breakable structure breaks at
// the same instant (a "break" hit that takes all of its health), then 5 s of frames at 60 frames a second
// are timed. The physics steps are timed apart (TimedPhysics), and the awake debris bodies are counted
// after every frame against the debris budget.

#include "timed_physics.h"
#include "workloads.h"

#include "app/app_host.h"
#include "bench_host.h"
#include "game_flow/game_manager.h"
#include "host/audio/recording_backend.h"
#include "host/physics/rigid_body.h"
#include "reactions/on_trigger_enable_pieces.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60;
// 300 frames of 1/60 s make the 5 s; changing kFrame alone would change the time covered.
constexpr int kTimedFrames = 300; // 5 s

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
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

} // namespace

// Returns 2 for a bad argument, 1 when the data folder or the scene can't be loaded, and 0 once
// the RESULT line is printed.
int runWorkloadE(const std::vector<std::string>& args) {
    const std::vector<std::string> names = {"Jail", "Classroom", "SpaceStation"};
    // An index into names, so a run without an argument uses Classroom; "jail" gives 0 and
    // "spacestation" 2.
    int level = 1;
    if (args.size() > 1) {
        std::fputs("sandbox-bench: E takes one environment: jail, classroom or spacestation\n", stderr);
        return 2;
    }
    if (!args.empty()) {
        std::string a = args[0];
        // The unsigned char parameter matters: tolower is undefined for negative values, which a
        // plain char can hold for bytes outside ASCII.
        std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        auto it = std::find_if(names.begin(), names.end(), [&a](const std::string& n) {
            std::string lower = n;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            return lower == a;
        });
        if (it == names.end()) {
            std::fprintf(stderr, "sandbox-bench: E: no environment '%s'\n", args[0].c_str());
            return 2;
        }
        level = int(it - names.begin());
    }

    // Declared before the host so that it is destroyed after it: the preferences file's folder
    // outlasts the store using it. It also keeps the run away from the user's own preferences.
    TempFolder folder;
    host::RecordingAudioBackend audio;
    app::AppHost host(audio, folder.path() / "prefs.json");
    // Both preferences are set before the scene loads, so that they are in place for anything
    // reading them during loading or start-up.
    host.prefs().setInt("MyLevel", level);
    host.prefs().setInt("DirectPlay", 1);
    auto physics = std::make_unique<TimedPhysics>(host.world());
    // Taken before the pointer is moved away. The move hands over ownership but leaves the object
    // where it is, so the reference stays good while the scene keeps this physics.
    TimedPhysics& timed = *physics;
    host.scene().setPhysics(std::move(physics));
    std::string error;
    // The timing wrapper is already installed here, so the scene's bodies and colliders are
    // attached through it. The || stops at the first failure, and error then holds that failure's
    // message.
    if (!host.openData(std::string(SANDBOX_SOURCE_DIR) + "/data", error) ||
        !host.loadFirstScene("Gameplay", error)) {
        std::fprintf(stderr, "sandbox-bench: E: %s\n", error.c_str());
        return 1;
    }
    host::World& world = host.world();
    for (int i = 0; i < 30; ++i) // start-up and a settled room
        world.runFrame(kFrame);

    // The structures are gathered first because the hits below create objects, which would
    // otherwise change the world in the middle of this walk.
    std::vector<OnTriggerEnablePieces*> structures;
    world.forEachObject([&structures](host::SceneObject& o) {
        if (auto* s = o.findComponent<OnTriggerEnablePieces>(); s && s->isActiveAndEnabled())
            structures.push_back(s);
    });
    GameManager* game = world.find("/GameManager")->findComponent<GameManager>();
    game->impactValue = 1000;
    game->isGunEnabled = game->isUfoEnabled = false;

    // One hit each, from an object of its own (a break without an impact effect removes what hit it).
    int piecesBefore = 0;
    // break_ms covers making the hit objects, the trigger handlers and the piece count, but no
    // frame. Work that a handler leaves for the next frame shows up in first_frame_ms instead.
    const auto breakStart = Clock::now();
    for (OnTriggerEnablePieces* s : structures) {
        host::SceneObject& shot = world.createObject("BenchHit");
        shot.setTag("break");
        host::Contact hit;
        hit.object = host::Ref<host::SceneObject>(&shot);
        hit.tag = "break";
        world.runAs(*s, [s, &hit] { s->onTriggerEntry(hit); });
        // Read after the hit; a structure without a pieces object adds nothing.
        if (host::SceneObject* pieces = s->pieces.get())
            piecesBefore += int(pieces->transform().childCount());
    }
    const double breakMs = millis(Clock::now() - breakStart);
    // Throws away the step time gathered during the 30 warm-up frames, which would otherwise be
    // charged to the first timed frame.
    timed.takeStepSeconds();

    std::vector<double> frames;
    double frameTotal = 0, physicsTotal = 0;
    int awakeMax = 0;
    for (int i = 0; i < kTimedFrames; ++i) {
        const auto start = Clock::now();
        world.runFrame(kFrame);
        const double ms = millis(Clock::now() - start);
        frames.push_back(ms);
        frameTotal += ms;
        // Taking the time also resets it, so each pass adds just its own frame's steps, converted
        // from seconds to the milliseconds of frameTotal.
        physicsTotal += timed.takeStepSeconds() * 1000;
        awakeMax = std::max(awakeMax, awakeDebris(world));
    }
    // Sorting a copy keeps frames in time order, so frames.front() is still the first frame after
    // the break. With 300 frames the median is sorted[150], the upper of the two middle values.
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    Result r;
    // physics_share is a fraction, not a percentage: 900 ms of steps in 3000 ms of frames gives
    // 0.300.
    r.add("environment", (long long)level)
        .add("structures", (long long)structures.size())
        .add("pieces", (long long)piecesBefore)
        .add("break_ms", breakMs, 2)
        .add("median_frame_ms", sorted[sorted.size() / 2], 3)
        .add("worst_frame_ms", sorted.back(), 3)
        .add("first_frame_ms", frames.front(), 3)
        .add("physics_share", frameTotal > 0 ? physicsTotal / frameTotal : 0, 3)
        .add("awake_debris_max", (long long)awakeMax)
        .add("awake_debris_end", (long long)awakeDebris(world))
        .add("debris_budget", (long long)timed.inner().debrisBudget());
    std::puts(r.line("E").c_str());
    return 0;
}

} // namespace bench
