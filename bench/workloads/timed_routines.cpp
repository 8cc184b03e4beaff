// Workload C: 100,000 routines started in one frame; routine i waits
// 2.0 * ((i * 7919) % 100000) / 100000 s of game time, then counts itself. Frames of 1/60 s run until
// every one has.

#include "bench_host.h"
#include "workloads.h"

#include "host/meta/class_registry.h"
#include "host/scene/world.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace bench {

namespace {
using Clock = std::chrono::steady_clock;
constexpr std::int64_t kRoutines = 100'000;
} // namespace

class BenchRoutineStarter : public host::Component {
  public:
    std::int64_t fired = 0;
    Clock::duration startingTime{};

    void onStart() override {
        const Clock::time_point start = Clock::now();
        for (std::int64_t i = 0; i < kRoutines; ++i)
            startRoutine(countAfter(2.0 * double((i * 7919) % kRoutines) / double(kRoutines)));
        startingTime = Clock::now() - start;
    }
    host::Routine countAfter(double seconds) {
        co_await host::wait(seconds);
        ++fired;
    }
    static void describe(host::ClassBuilder&) {}
};
HOST_COMPONENT(BenchRoutineStarter)

// schedule_us: starting the routines (inside the first frame's onStart pass). total_us: every runFrame
// from that first frame to the one in which the last routine fired. fire_us: total_us less schedule_us,
// which is resuming the routines plus the frames' own cost.
Result runTimedRoutines() {
    constexpr int kMaxFrames = 10'000; // far beyond the 2 s of waits; only a fault gets here
    BenchHost host;
    host::World& world = host.world();
    const BenchRoutineStarter& starter = world.createObject("Starter").addComponent<BenchRoutineStarter>();

    Clock::duration spent{};
    int frames = 0;
    do {
        const Clock::time_point start = Clock::now();
        world.runFrame(1.0 / 60.0);
        spent += Clock::now() - start;
        ++frames;
    } while (starter.fired < kRoutines && frames < kMaxFrames);
    if (starter.fired != kRoutines)
        throw std::runtime_error("C: " + std::to_string(starter.fired) + " of " + std::to_string(kRoutines) +
                                 " routines fired");

    auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    Result result;
    result.add("schedule_us", micros(starter.startingTime), 1);
    result.add("fire_us", micros(spent - starter.startingTime), 1);
    result.add("total_us", micros(spent), 1);
    result.add("frames", static_cast<long long>(frames));
    return result;
}

} // namespace bench
