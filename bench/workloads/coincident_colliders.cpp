// Workload F: 10,000 static box colliders in one spot, and the same number spread out on a grid. Times the
// first physics step (the simulation builds them), moving them all in one frame, and destroying them all
// in one frame.

#include "bench_host.h"
#include "workloads.h"

#include "host/physics/colliders.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <chrono>
#include <vector>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
    double firstStep, move, destroy;
};

Figures colliders(bool coincident) {
    constexpr int kColliders = 10'000;
    BenchHost host;
    host::World& world = host.world();
    std::vector<host::SceneObject*> objects;
    for (int i = 0; i < kColliders; ++i) {
        host::SceneObject& o = world.createObject("Collider");
        o.transform().setPosition(coincident ? host::Vector3::zero()
                                             : host::Vector3(float(i % 100) * 2, 0, float(i / 100) * 2));
        o.addComponent<host::BoxCollider>();
        objects.push_back(&o);
    }
    Figures f{};
    // 0.02 s frames: one physics step each.
    auto start = Clock::now();
    world.runFrame(0.02);
    f.firstStep = milliseconds(Clock::now() - start);
    for (host::SceneObject* o : objects)
        o->transform().setPosition(o->transform().position() + host::Vector3(0, 5, 0));
    start = Clock::now();
    world.runFrame(0.02);
    f.move = milliseconds(Clock::now() - start);
    for (host::SceneObject* o : objects)
        world.destroy(*o);
    start = Clock::now();
    world.runFrame(0.02);
    f.destroy = milliseconds(Clock::now() - start);
    return f;
}

} // namespace

Result runCoincidentColliders() {
    const Figures together = colliders(true), apart = colliders(false);
    Result r;
    r.add("coincident_first_step_ms", together.firstStep, 1)
        .add("coincident_move_ms", together.move, 1)
        .add("coincident_destroy_ms", together.destroy, 1)
        .add("spread_first_step_ms", apart.firstStep, 1)
        .add("spread_move_ms", apart.move, 1)
        .add("spread_destroy_ms", apart.destroy, 1);
    return r;
}

} // namespace bench
