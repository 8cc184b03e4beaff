// Micro-benchmarks of the scene host's frame loop: delayed routines, deferred calls by name and the
// onFrame pass. Each drives a real World through its public API.

#include "bench_host.h"

#include "host/meta/class_registry.h"
#include "host/scene/world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

class BenchRoutineOwner : public host::Component {
  public:
    host::Routine waitOnce(double seconds) {
        co_await host::wait(seconds);
        ++resumed;
    }
    static void describe(host::ClassBuilder&) {}

    std::int64_t resumed = 0;
};
HOST_COMPONENT(BenchRoutineOwner)

class BenchCallTarget : public host::Component {
  public:
    void Ping() { ++fired; }
    static void describe(host::ClassBuilder& c) { c.operation<&BenchCallTarget::Ping>("Ping"); }

    std::int64_t fired = 0;
};
HOST_COMPONENT(BenchCallTarget)

class BenchIdle : public host::Component {
  public:
    void onFrame() override {}
    static void describe(host::ClassBuilder&) {}
};
HOST_COMPONENT(BenchIdle)

namespace {

constexpr double kFrame = 1.0 / 60.0;

template <class T> std::vector<T*> makeComponents(host::World& world, std::size_t count) {
    std::vector<T*> made;
    made.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        made.push_back(&world.createObject("Object").addComponent<T>());
    world.runFrame(kFrame); // past every onStart
    return made;
}

template <class T, class Count> std::int64_t total(const std::vector<T*>& components, Count T::*counter) {
    std::int64_t sum = 0;
    for (const T* c : components)
        sum += c->*counter;
    return sum;
}

// Per item in seconds; the console shows it with an SI prefix ("95.1n" is 95.1 ns).
benchmark::Counter perItem(double itemsPerIteration) {
    return benchmark::Counter(itemsPerIteration,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One iteration starts kRoutines routines spread over kOwners components, each waiting once, and runs
// frames until every one has resumed and ended. Arg 0: all wait one frame; arg 1: waits spread over a
// second of game time, so the timer queue holds up to all of them and each frame resumes a slice.
// start_ns and resume_ns split the cost per routine (resume_ns includes the frame's end and free).
void BM_RoutineStartResume(benchmark::State& state) {
    constexpr std::size_t kRoutines = 1'000'000;
    constexpr std::size_t kOwners = 1'000;
    const bool spread = state.range(0) != 0;
    BenchHost host;
    host::World& world = host.world();
    const std::vector<BenchRoutineOwner*> owners = makeComponents<BenchRoutineOwner>(world, kOwners);
    std::vector<double> waits(kRoutines);
    for (std::size_t i = 0; i < kRoutines; ++i)
        waits[i] = spread ? double((i * 7919) % 1000) / 1000.0 : kFrame;

    std::int64_t expected = 0;
    std::int64_t frames = 0;
    auto startAll = [&] {
        for (std::size_t i = 0; i < kRoutines; ++i) {
            BenchRoutineOwner& owner = *owners[i % kOwners];
            owner.startRoutine(owner.waitOnce(waits[i]));
        }
        expected += kRoutines;
    };
    auto runUntilAllResumed = [&] {
        do {
            world.runFrame(kFrame);
            ++frames;
        } while (total(owners, &BenchRoutineOwner::resumed) < expected);
    };
    // One untimed round first: the scheduler's tables grow to their working size once, as in a game
    // that has been running for a while.
    startAll();
    runUntilAllResumed();
    frames = 0;

    using Clock = std::chrono::steady_clock;
    Clock::duration starting{}, resuming{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        startAll();
        const Clock::time_point t1 = Clock::now();
        runUntilAllResumed();
        resuming += Clock::now() - t1;
        starting += t1 - t0;
    }
    if (world.scheduler().liveRoutines() != 0) state.SkipWithError("routines left running");
    const double routines = double(state.iterations()) * kRoutines;
    state.counters["per_routine"] = perItem(kRoutines);
    state.counters["start_ns"] = std::chrono::duration<double, std::nano>(starting).count() / routines;
    state.counters["resume_ns"] = std::chrono::duration<double, std::nano>(resuming).count() / routines;
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RoutineStartResume)
    ->ArgName("spread")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// One iteration schedules kCalls calls of "Ping" with no delay (kPerOwner on each of kOwners components)
// and runs the frame that fires them. schedule_ns and fire_ns split the cost per call.
void BM_CallLaterByName(benchmark::State& state) {
    constexpr std::size_t kOwners = 1'000;
    constexpr std::size_t kPerOwner = 10;
    constexpr std::size_t kCalls = kOwners * kPerOwner;
    BenchHost host;
    host::World& world = host.world();
    const std::vector<BenchCallTarget*> targets = makeComponents<BenchCallTarget>(world, kOwners);

    using Clock = std::chrono::steady_clock;
    Clock::duration scheduling{}, firing{};
    std::int64_t expected = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (std::size_t k = 0; k < kPerOwner; ++k)
            for (BenchCallTarget* target : targets)
                target->callLater<&BenchCallTarget::Ping>(0);
        const Clock::time_point t1 = Clock::now();
        world.runFrame(kFrame);
        firing += Clock::now() - t1;
        scheduling += t1 - t0;
        expected += kCalls;
    }
    if (total(targets, &BenchCallTarget::fired) != expected) state.SkipWithError("calls went missing");
    const double calls = double(state.iterations()) * kCalls;
    state.counters["per_call"] = perItem(kCalls);
    state.counters["schedule_ns"] = std::chrono::duration<double, std::nano>(scheduling).count() / calls;
    state.counters["fire_ns"] = std::chrono::duration<double, std::nano>(firing).count() / calls;
}
BENCHMARK(BM_CallLaterByName)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One iteration is one World::runFrame over kComponents components (one per object) whose onFrame does
// nothing: the fixed cost of the frame loop and of dispatching onFrame.
void BM_FrameOfIdleComponents(benchmark::State& state) {
    constexpr std::size_t kComponents = 10'000;
    BenchHost host;
    host::World& world = host.world();
    const std::vector<BenchIdle*> idle = makeComponents<BenchIdle>(world, kComponents);
    for (auto _ : state)
        world.runFrame(kFrame);
    state.counters["per_component"] = perItem(kComponents);
}
BENCHMARK(BM_FrameOfIdleComponents)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
} // namespace bench
