// Workload B: 10,000 objects, each with a component that eases its object toward a target every frame,
// for 300 frames of 1/60 s.

#include "bench_host.h"
#include "workloads.h"

#include "host/math/vector3.h"
#include "host/meta/class_registry.h"
#include "host/scene/world.h"

#include <chrono>
#include <vector>

namespace bench {

class BenchFollower : public host::Component {
  public:
    host::Vector3 target;

    void onFrame() override {
        const float dt = world().time().deltaTime();
        host::Transform& t = transform();
        // lerp clamps its blend to [0, 1]: this is lerp(position, target, clamp(dt * 10, 0, 1)).
        t.setPosition(host::lerp(t.position(), target, dt * 10.0f));
    }
    static void describe(host::ClassBuilder& c) { c.field<&BenchFollower::target>("target"); }
};
HOST_COMPONENT(BenchFollower)

Result runFollowTargets() {
    constexpr int kObjects = 10'000;
    constexpr int kFrames = 300;
    BenchHost host;
    host::World& world = host.world();
    std::vector<const host::SceneObject*> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        host::SceneObject& object = world.createObject("Follower");
        object.transform().setPosition(host::Vector3(float(i % 100), float((i / 100) % 100), 0) * 0.3f);
        object.addComponent<BenchFollower>().target =
            host::Vector3(float((i * 37) % 100 + 1), float((i * 53) % 100 + 1), 5) * 0.3f;
        objects.push_back(&object);
    }

    // The host carries no timers of its own: the whole of each runFrame is timed. With no physics bodies,
    // widgets or routines in this scene, the phases around onFrame cost next to nothing, so this is
    // essentially the onFrame span (the first frame also runs the 10,000 onStart calls).
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    for (int frame = 0; frame < kFrames; ++frame) {
        const Clock::time_point start = Clock::now();
        world.runFrame(1.0 / 60.0);
        spent += Clock::now() - start;
    }

    double checksum = 0;
    for (const host::SceneObject* object : objects) {
        const host::Vector3 p = object->transform().position();
        checksum += double(p.x) + double(p.y) + double(p.z);
    }
    Result result;
    result.add("span_per_frame_us", std::chrono::duration<double, std::micro>(spent).count() / kFrames, 3);
    result.add("checksum", checksum, 6);
    return result;
}

} // namespace bench
