// The physics workloads, each twice: through the host (scene objects, components, World frames) and on
// plain Bullet in the same program, configured as the host configures it, so that the difference is what
// the host adds.

#include "physics_workloads.h"

#include "host/audio/audio_system.h"
#include "host/audio/recording_backend.h"
#include "host/meta/class_registry.h"
#include "host/physics/colliders.h"
#include "host/physics/physics_world.h"
#include "host/physics/rigid_body.h"
#include "host/platform/platform.h"
#include "host/prefs/preferences.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"
#include "host/scene_host.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// At kStep each, 200 frames come to 4 s of simulated time.
constexpr int kFrames = 200;
constexpr double kStep = 0.02;
constexpr float kDamping = 0.1f;
const host::Vector3 kGravity{0, -25, 0};

// The zero in n never reaches a pile: parse puts the workload's default there first.
struct Options {
    int n = 0;
    bool raw = false;
};

} // namespace

// Listeners of workload E: they count what they hear.
class BenchContactCounter : public host::Component {
  public:
    void onContact(const host::Contact&) override { ++contacts; }
    static void describe(host::ClassBuilder&) {}
    long long contacts = 0;
};
HOST_COMPONENT(BenchContactCounter)

class BenchTriggerCounter : public host::Component {
  public:
    void onTriggerEntry(const host::Contact&) override { ++entries; }
    void onTriggerExit(const host::Contact&) override { ++exits; }
    static void describe(host::ClassBuilder&) {}
    long long entries = 0, exits = 0;
};
HOST_COMPONENT(BenchTriggerCounter)

namespace {

// Arguments may come in any order and a later number replaces an earlier one. On false, out may
// already hold part of the line, so callers give up instead of using it.
bool parse(const std::vector<std::string>& args, int defaultN, Options& out, const char* bench) {
    out.n = defaultN;
    for (const std::string& a : args) {
        if (a == "--raw") {
            out.raw = true;
            continue;
        }
        int n = 0;
        auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), n);
        // The whole argument has to be a number: "12x" stops early and fails on end, a value too
        // large for int fails on ec. Refusing n < 1 also keeps meanHeight from dividing by zero.
        if (ec != std::errc() || end != a.data() + a.size() || n < 1) {
            std::fprintf(stderr, "workload %s: bad argument '%s' (expected N and optionally --raw)\n", bench,
                         a.c_str());
            return false;
        }
        out.n = n;
    }
    return true;
}

// Box i of the pile: a grid of side s = ceil(cbrt(N)), every other layer shifted by half a box.
host::Vector3 boxPosition(int i, int n) {
    // The small subtraction keeps an exact cube from gaining a row when cbrt lands just above the
    // whole number. N = 500 gives 7.94, so s = 8; N = 2000 gives 12.6, so s = 13.
    const int s = int(std::ceil(std::cbrt(double(n)) - 1e-9));
    const int ix = i % s, iz = (i / s) % s, iy = i / (s * s);
    const float o = 0.5f * float(iy % 2);
    const float half = float(s - 1) / 2;
    // Example with N = 500, i = 100: ix = 4, iz = 4, iy = 1, so o = 0.5, half = 3.5 and the box
    // starts at (1.25, 2.5, 1.25). The spacing of 1.5 leaves gaps of 0.5 between unit boxes, and
    // the lowest layer starts with its centre at y = 1, so the pile has to fall together.
    return {(float(ix) - half) * 1.5f + o, 1 + float(iy) * 1.5f, (float(iz) - half) * 1.5f + o};
}

// The ray of index i in a frame of D: from above and behind the pile down to a grid on y = -1.
void rayOf(int i, host::Vector3& from, host::Vector3& to) {
    from = {0, 30, 30};
    // Forty columns by 25 rows use up i = 0 to 999, from (-12, -1, -12) to (12, -1, 12). The end
    // points lie on the underside of the ground slab, so a ray that misses the boxes still meets
    // the ground, which is why ray() has to tell the two apart.
    to = {-12 + 24 * float(i % 40) / 39, -1, -12 + 24 * float(i / 40) / 24};
}

// The drag whose per-step damping is Bullet's linear damping 0.1: (1 - d)^dt = 1 / (1 + drag dt). The plain
// Bullet pile uses the damping the host derives from it (0.1 to float precision), so both piles are one.
float hostDrag() {
    // With damping 0.1 and a step of 0.02 this is (0.9^-0.02 - 1) / 0.02, about 0.1055.
    return float((std::pow(1.0 - kDamping, -kStep) - 1) / kStep);
}

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// CPU time of this thread: unlike the wall clock, it does not count time the scheduler gave to other
// programs.
double cpuMicroseconds() {
    // Only differences between two readings mean anything, and both must be taken on the same
    // thread. Work done on other threads is not in the figure.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Takes its own copy because it sorts. The list must not be empty; for the 20 values of pileD the
// result is the mean of the 10th and 11th.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

// ---- through the host -------------------------------------------------------------------------------------

class HostPile {
  public:
    /// Every `listenEvery`-th box (0: none) carries a contact counter, and a trigger volume with a counter
    /// of its own stands in the pile's middle.
    explicit HostPile(int n, int listenEvery = 0)
        : prefsFile_(std::filesystem::temp_directory_path() /
                     ("physics-bench-" + std::to_string(::getpid()) + ".json")),
          prefs_(prefsFile_, platform_.log), audio_(backend_), scene_(platform_, prefs_, audio_) {
        // world_ is bound by its member initializer, after scene_ is built, so it can be used from
        // here on.
        world_.physics().setGravity(kGravity);
        host::SceneObject& ground = world_.createObject("Ground");
        // The slab is 1 high and centred at -0.5, which puts its top at y = 0. RawPile places its
        // ground the same way.
        ground.transform().setPosition({0, -0.5f, 0});
        auto& groundBox = ground.addComponent<host::BoxCollider>();
        groundBox.setSize({200, 1, 200});
        groundBox.setFriction(1);
        ground_ = &ground;
        const float drag = hostDrag();
        for (int i = 0; i < n; ++i) {
            host::SceneObject& o = world_.createObject("Box");
            o.transform().setPosition(boxPosition(i, n));
            o.addComponent<host::BoxCollider>().setFriction(1);
            auto& body = o.addComponent<host::RigidBody>();
            body.setMass(1);
            body.setDrag(drag);
            body.setAngularDrag(drag);
            // The pointers collected here do not own anything; the components belong to objects of
            // world_ and are used only while it lives.
            bodies_.push_back(&body);
            if (listenEvery > 0 && i % listenEvery == 0)
                contactCounters_.push_back(&o.addComponent<BenchContactCounter>());
        }
        if (listenEvery > 0) {
            host::SceneObject& volume = world_.createObject("Volume");
            // A cube of side 4 centred at y = 2 stands on the ground and reaches from -2 to 2 in x
            // and z, where the middle boxes come down.
            volume.transform().setPosition({0, 2, 0});
            auto& box = volume.addComponent<host::BoxCollider>();
            box.setSize({4, 4, 4});
            box.setIsTrigger(true);
            triggerCounter_ = &volume.addComponent<BenchTriggerCounter>();
        }
        world_.physics().syncTransforms(); // the simulation's objects exist before the clock starts
    }
    HostPile(const HostPile&) = delete;
    HostPile& operator=(const HostPile&) = delete;
    // The process id in the name keeps runs at the same time from sharing this file. A file that
    // was never written is no error for remove.
    ~HostPile() { std::filesystem::remove(prefsFile_); }

    void frame() { world_.runFrame(kStep); }
    [[nodiscard]] int sleeping() const {
        return int(std::count_if(bodies_.begin(), bodies_.end(), [](auto* b) { return b->isSleeping(); }));
    }
    [[nodiscard]] double meanHeight() const {
        double sum = 0;
        for (const host::RigidBody* b : bodies_)
            sum += b->transform().position().y;
        return sum / double(bodies_.size());
    }
    /// Whether the ray hit a box (not the ground).
    [[nodiscard]] bool ray(host::Vector3 from, host::Vector3 to) {
        // hit is read only after raycast has returned true. The length of d goes along as the
        // range, so nothing beyond the end point counts, as in RawPile's ray test between two
        // points.
        host::RaycastHit hit;
        const host::Vector3 d = to - from;
        return world_.physics().raycast(from, d, hit, d.magnitude()) && hit.transform.get() != ground_;
    }

  private:
    // The order matters: prefs_ takes platform_.log, audio_ takes backend_, scene_ takes all three
    // services, and world_ refers into scene_. Destruction runs the other way, so the scene goes
    // before what it uses.
    std::filesystem::path prefsFile_;
    host::Platform platform_;
    host::Preferences prefs_;
    host::RecordingAudioBackend backend_;
    host::AudioSystem audio_;
    host::SceneHost scene_;
    host::World& world_ = scene_.world();
    host::SceneObject* ground_ = nullptr;
    std::vector<host::RigidBody*> bodies_;

  public:
    std::vector<BenchContactCounter*> contactCounters_;
    // Stays null unless listenEvery is above 0, so only a pile built with listeners may be asked
    // for it.
    BenchTriggerCounter* triggerCounter_ = nullptr;
};

// ---- plain Bullet -----------------------------------------------------------------------------------------

class RawPile {
  public:
    explicit RawPile(int n)
        : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_),
          groundShape_(btVector3(100, 0.5f, 100)), boxShape_(btVector3(0.5f, 0.5f, 0.5f)) {
        // Bullet otherwise recomputes the bounds of every object at each step, sleeping and static
        // ones included. Switching this back on would add work to the plain side of the
        // comparison.
        world_.setForceUpdateAllAabbs(false);
        world_.setGravity(btVector3(kGravity.x, kGravity.y, kGravity.z));
        // Mass 0 makes the body static in Bullet. Without a motion state it has no starting pose,
        // so the transform is set by hand before the body enters the world. Bullet box shapes take
        // half extents: 100, 0.5, 100 is the 200 by 1 by 200 slab.
        ground_ = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape_, btVector3(0, 0, 0)));
        ground_->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        ground_->setFriction(1);
        world_.addRigidBody(ground_.get());
        btVector3 inertia(0, 0, 0);
        // One shape and one inertia serve all the boxes, as they have the same size and mass; for
        // a unit cube of mass 1 it is 1/6 about each axis.
        boxShape_.calculateLocalInertia(1, inertia);
        // Undoes hostDrag over one second of 50 steps: 1 - (1 + 0.1055 * 0.02)^-50 is about 0.1.
        // Going through the drag instead of using kDamping carries over its float rounding.
        const btScalar damping = btScalar(1 - std::pow(1 + double(hostDrag()) * kStep, -1 / kStep));
        for (int i = 0; i < n; ++i) {
            const host::Vector3 p = boxPosition(i, n);
            // The body reads its starting pose from the motion state and keeps a pointer to it, so
            // each state is allocated by itself and stays put while the vector grows.
            states_.push_back(std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z))));
            btRigidBody::btRigidBodyConstructionInfo info(1, states_.back().get(), &boxShape_, inertia);
            info.m_friction = 1;
            info.m_linearDamping = damping;
            info.m_angularDamping = damping;
            bodies_.push_back(std::make_unique<btRigidBody>(info));
            // As the host sets every dynamic body: continuous collision past its half thickness per step.
            bodies_.back()->setCcdMotionThreshold(0.5f);
            // The swept sphere of 0.4 fits inside the box, whose half side is 0.5. The threshold
            // of 0.5 per 0.02 s step is passed only above 25 units a second.
            bodies_.back()->setCcdSweptSphereRadius(0.4f);
            world_.addRigidBody(bodies_.back().get());
        }
    }
    RawPile(const RawPile&) = delete;
    RawPile& operator=(const RawPile&) = delete;
    // bodies_ and ground_ are destroyed before world_, being declared after it. Without these
    // removals the world's destructor would walk pointers to freed bodies.
    ~RawPile() {
        for (auto& b : bodies_)
            world_.removeRigidBody(b.get());
        world_.removeRigidBody(ground_.get());
    }

    // With 0 as the substep limit Bullet takes one step of exactly the given time, with no
    // accumulated remainder and no interpolation, so each frame is one step.
    void frame() { world_.stepSimulation(btScalar(kStep), 0); }
    [[nodiscard]] int sleeping() const {
        // A body that is only about to fall asleep still counts as active here.
        return int(std::count_if(bodies_.begin(), bodies_.end(), [](auto& b) { return !b->isActive(); }));
    }
    [[nodiscard]] double meanHeight() const {
        double sum = 0;
        for (const auto& s : states_) {
            btTransform t;
            // Bullet writes the poses of active bodies to their motion states after each step; a
            // sleeping body keeps its last one, which still holds.
            s->getWorldTransform(t);
            sum += t.getOrigin().y();
        }
        return sum / double(states_.size());
    }
    [[nodiscard]] bool ray(host::Vector3 from, host::Vector3 to) {
        const btVector3 a(from.x, from.y, from.z), b(to.x, to.y, to.z);
        btCollisionWorld::ClosestRayResultCallback hit(a, b);
        world_.rayTest(a, b, hit);
        return hit.hasHit() && hit.m_collisionObject != ground_.get();
    }

  private:
    // world_ keeps pointers to the four objects above it, so they must be built before it and
    // outlive it. The shapes likewise stand before the bodies that point to them.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btBoxShape groundShape_;
    btBoxShape boxShape_;
    std::unique_ptr<btRigidBody> ground_;
    std::vector<std::unique_ptr<btDefaultMotionState>> states_;
    std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

// The wall-clock and CPU microseconds of the pile's kFrames steps.
struct Spent {
    double total, cpu;
};
// Works on either pile, needing only frame(). The pile is already built, so setup is not timed,
// and the CPU readings enclose the wall-clock ones.
template <class Pile> Spent runFrames(Pile& pile) {
    const double cpuStart = cpuMicroseconds();
    const auto start = Clock::now();
    for (int f = 0; f < kFrames; ++f)
        pile.frame();
    return {microseconds(Clock::now() - start), cpuMicroseconds() - cpuStart};
}

// The printed mode comes from o.raw and not from Pile, so the caller must pick the matching type.
// Sleeping count and mean height are taken after the clock stops and show whether both piles ended
// alike.
template <class Pile> void pileA(const Options& o) {
    Pile pile(o.n);
    const auto [total, cpu] = runFrames(pile);
    std::printf("RESULT bench=A mode=%s n=%d frames=%d step_total_us=%.0f step_cpu_us=%.0f sleeping=%d "
                "mean_height=%.4f\n",
                o.raw ? "raw" : "host", o.n, kFrames, total, cpu, pile.sleeping(), pile.meanHeight());
}

template <class Pile> void pileD(const Options& o) {
    constexpr int kRayFrames = 20, kRays = 1000;
    Pile pile(o.n);
    // These frames let the pile settle and are not timed.
    for (int f = 0; f < kFrames; ++f)
        pile.frame();
    std::vector<double> nsPerRay, cpuNsPerRay;
    int boxHits = 0;
    for (int f = 0; f < kRayFrames; ++f) {
        const double cpuStart = cpuMicroseconds();
        const auto start = Clock::now();
        for (int i = 0; i < kRays; ++i) {
            host::Vector3 from, to;
            rayOf(i, from, to);
            boxHits += pile.ray(from, to) ? 1 : 0;
        }
        // Microseconds for the whole batch times 1000, divided by the rays: 250 us for 1,000 rays
        // is 250 ns each. One value per frame goes into the median, so a single disturbed frame
        // hardly moves the result.
        nsPerRay.push_back(1000 * microseconds(Clock::now() - start) / kRays);
        cpuNsPerRay.push_back(1000 * (cpuMicroseconds() - cpuStart) / kRays);
        // The pile steps between batches, outside the timed part, so the next rays meet the world
        // as a frame leaves it.
        pile.frame();
    }
    std::printf(
        "RESULT bench=D mode=%s n=%d rays=%d ns_per_ray_median=%.1f cpu_ns_per_ray_median=%.1f box_hits=%d "
        "sleeping=%d\n",
        o.raw ? "raw" : "host", o.n, kRayFrames * kRays, median(nsPerRay), median(cpuNsPerRay), boxHits,
        pile.sleeping());
}

// G: the pile of A with a few listeners. What they hear is printed so that runs can be compared.
void pileG(const Options& o) {
    constexpr int kListenEvery = 40; // 50 of 2,000
    // The interval must be above 0, since the trigger counter is read below without a null test.
    HostPile pile(o.n, kListenEvery);
    const auto [total, cpu] = runFrames(pile);
    long long contacts = 0;
    for (const BenchContactCounter* c : pile.contactCounters_)
        contacts += c->contacts;
    std::printf("RESULT bench=G n=%d listeners=%zu frames=%d step_us=%.1f step_total_us=%.0f "
                "step_cpu_us=%.0f contacts=%lld "
                "trigger_entries=%lld trigger_exits=%lld sleeping=%d mean_height=%.4f\n",
                o.n, pile.contactCounters_.size(), kFrames, total / kFrames, total, cpu, contacts,
                pile.triggerCounter_->entries, pile.triggerCounter_->exits, pile.sleeping(),
                pile.meanHeight());
}

} // namespace

int runWorkloadG(const std::vector<std::string>& args) {
    Options o;
    // The default of 2000 boxes gives 50 contact listeners. --raw is refused because only HostPile
    // carries listeners.
    if (!parse(args, 2000, o, "G") || o.raw) {
        if (o.raw) std::fprintf(stderr, "workload G: no --raw form\n");
        return 2;
    }
    pileG(o);
    return 0;
}

int runWorkloadA(const std::vector<std::string>& args) {
    Options o;
    if (!parse(args, 500, o, "A")) return 2;
    // The pile type is fixed at compile time, so the choice is made once here and adds no dispatch
    // to the timed loop.
    if (o.raw)
        pileA<RawPile>(o);
    else
        pileA<HostPile>(o);
    return 0;
}

int runWorkloadD(const std::vector<std::string>& args) {
    Options o;
    if (!parse(args, 2000, o, "D")) return 2;
    if (o.raw)
        pileD<RawPile>(o);
    else
        pileD<HostPile>(o);
    return 0;
}

} // namespace bench
