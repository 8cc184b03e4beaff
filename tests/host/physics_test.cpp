// The physics through the real host: scene objects, components and World frames over the Bullet backend.

#include "host/audio/audio_system.h"
#include "host/audio/recording_backend.h"
#include "host/data/scene_loader.h"
#include "host/input/input.h"
#include "host/meta/class_registry.h"
#include "host/physics/colliders.h"
#include "host/physics/physics_world.h"
#include "host/physics/rigid_body.h"
#include "host/platform/platform.h"
#include "host/prefs/preferences.h"
#include "host/render/render_components.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"
#include "host/scene_host.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace host {
namespace {

// Test components, named apart from any other test program's.

/// Writes down every trigger and contact event its object receives.
class PhysicsEventRecorder : public Component {
  public:
    // Name, tag and frame are copied when the event arrives, so a test can still read them after
    // the other object has been destroyed; the Refs may be empty by then.
    struct Entry {
        std::string kind;  // "entry", "exit", "contact"
        std::string other; // the other collider's object's name ("" once it is gone)
        std::string tag;
        Ref<Component> collider;
        Contact contact;
        int frame;
    };
    std::vector<Entry> entries;

    void onTriggerEntry(const Contact& c) override { note("entry", c); }
    void onTriggerExit(const Contact& c) override { note("exit", c); }
    void onContact(const Contact& c) override { note("contact", c); }
    static void describe(ClassBuilder&) {}

    // Gives the events in order of arrival as "kind:name", for example "entry:Zone", so one
    // comparison checks kind, partner, order and number of events.
    [[nodiscard]] std::vector<std::string> kinds() const {
        std::vector<std::string> k;
        for (const Entry& e : entries)
            k.push_back(e.kind + ":" + e.other);
        return k;
    }

  private:
    void note(const char* kind, const Contact& c) {
        // The object may already be gone when its exit is reported, so the name falls back to an
        // empty string instead of a null being read.
        SceneObject* o = c.object.get();
        entries.push_back({kind, o ? o->name() : "", c.tag, c.collider, c, world().time().frameCount()});
    }
};
HOST_COMPONENT(PhysicsEventRecorder)

/// Runs a test's action in its first physics step, before the simulation steps.
class PhysicsStepAction : public Component {
  public:
    std::function<void()> action;
    void onPhysicsStep() override {
        // The action is moved out of the member before it is called. It therefore runs once, and
        // the member is already empty while the action destroys or disables things on its own
        // object.
        if (action) std::exchange(action, nullptr)();
    }
    static void describe(ClassBuilder&) {}
};
HOST_COMPONENT(PhysicsStepAction)

/// Runs a test's action on every contact its object hears of.
class PhysicsContactAction : public Component {
  public:
    std::function<void(const Contact&)> action;
    void onContact(const Contact& c) override {
        if (action) action(c);
    }
    static void describe(ClassBuilder&) {}
};
HOST_COMPONENT(PhysicsContactAction)

/// Runs a test's action in every physics step, before the simulation steps.
class PhysicsStepHook : public Component {
  public:
    std::function<void()> action;
    void onPhysicsStep() override {
        if (action) action();
    }
    static void describe(ClassBuilder&) {}
};
HOST_COMPONENT(PhysicsStepHook)

/// Keeps its body restless: a push one way, then the other, every physics step.
class PhysicsRestless : public Component {
  public:
    void onPhysicsStep() override {
        sign_ = -sign_;
        object().findComponent<RigidBody>()->setVelocity({sign_ * 1.5f, 0, 0});
    }
    static void describe(ClassBuilder&) {}

  private:
    float sign_ = 1;
};
HOST_COMPONENT(PhysicsRestless)

class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest()
        : prefs_(scratch_ / "prefs.json", platform_.log), audio_(backend_), host_(platform_, prefs_, audio_) {
    }

    PhysicsWorld& physics() { return world_.physics(); }

    SceneObject& object(const std::string& name, Vector3 position) {
        SceneObject& o = world_.createObject(name);
        o.transform().setPosition(position);
        return o;
    }
    SceneObject& child(const std::string& name, Vector3 localPosition, SceneObject& parent) {
        SceneObject& o = world_.createObject(name, &parent);
        o.transform().setLocalPosition(localPosition);
        return o;
    }
    /// Destroys what is still there and lets the frame end.
    void clear(std::initializer_list<Ref<SceneObject>> objects) {
        // A Ref whose object is gone yields null and is skipped, so a case may pass objects that
        // its own action has destroyed. The zero-length frame completes the removal before the
        // next case creates objects with the same names.
        for (const Ref<SceneObject>& r : objects)
            if (SceneObject* o = r.get()) world_.destroy(*o);
        world_.runFrame(0);
    }
    // Adds a collider alone. Without a body on the object or a parent it stays a static shape,
    // which is how the tests make walls, stands and trigger zones.
    BoxCollider& box(SceneObject& o, Vector3 size = {1, 1, 1}) {
        auto& c = o.addComponent<BoxCollider>();
        c.setSize(size);
        return c;
    }
    RigidBody& body(SceneObject& o, bool gravity = true) {
        auto& b = o.addComponent<RigidBody>();
        b.setUseGravity(gravity);
        return b;
    }
    // The box is 1 high with its centre at -0.5, so its top face lies at y = 0 and a unit box
    // rests on it with its origin at 0.5.
    SceneObject& ground() {
        SceneObject& g = object("Ground", {0, -0.5f, 0});
        g.setTag("ground");
        box(g, {100, 1, 100});
        return g;
    }
    void run(double seconds, double dt = 0.02) {
        // The small margin absorbs rounding in the summed time. run(1) at 0.02 should be 50
        // frames; without the margin a sum just under 1 would start a 51st. A span that is not a
        // multiple of dt is rounded up to the next frame.
        const double end = world_.time().time() + seconds - 1e-9;
        while (world_.time().time() < end)
            world_.runFrame(dt);
    }
    [[nodiscard]] int linesContaining(const std::string& text) const {
        const auto& lines = platform_.log.lines();
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    test_support::ScratchFolder scratch_{"physics-test"};
    Platform platform_;
    Preferences prefs_;
    RecordingAudioBackend backend_;
    AudioSystem audio_;
    SceneHost host_;
    // Refers into host_, so it has to be declared after it.
    World& world_ = host_.world();
};

// Compares axis by axis, so the tolerance bounds each component, not the distance between the
// points.
void expectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- bodies -----------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ThrownBodyLandsOnTargetAtLaunchHeight) {
    // Launch speeds for a 22-unit apex under 18 units/s² and a flight of 3.127 s.
    struct Case {
        double frame;
        float dx, dz;
    };
    for (const Case& c : {Case{1.0 / 50, 20, 0}, Case{1.0 / 60, 20, 0}, Case{1.0 / 60, -12, 16}}) {
        SCOPED_TRACE(std::to_string(c.frame) + " " + std::to_string(c.dx) + "," + std::to_string(c.dz));
        physics().setGravity({0, -18, 0});
        const Vector3 start{3, 2, -1};
        SceneObject& ball = object("Ball", start);
        ball.addComponent<SphereCollider>().setRadius(0.2f);
        // The upward speed is sqrt(2 × 18 × 22) = sqrt(792), about 28.14. Rising and falling back
        // take 2 × 28.14 / 18 = 3.127 s, so dividing the wanted offset by 3.127 gives the
        // horizontal speed that covers it in that time.
        body(ball).setVelocity({c.dx / 3.127f, std::sqrt(792.0f), c.dz / 3.127f});
        const double begin = world_.time().time();

        std::vector<Vector3> path{start};
        // 3.13 s is just past the computed flight time, so the path includes the frame that
        // crosses the launch height: 157 frames at 1/50 s or 188 at 1/60 s.
        while (world_.time().time() - begin < 3.13 - 1e-9) {
            world_.runFrame(c.frame);
            path.push_back(ball.transform().position());
        }
        // Where the path comes back down through the launch height (between two steps). Fixed 1/50 s steps
        // land about 0.13 short of the exact parabola's point.
        std::optional<Vector3> landing;
        for (std::size_t i = 1; i < path.size() && !landing; ++i)
            if (path[i - 1].y >= start.y && path[i].y < start.y && path[i].y < path[i - 1].y) {
                // Share of the step spent above the launch height. With heights 2.4 and 1.9 around
                // a launch at 2 this is 0.4 / 0.5 = 0.8. The divisor is positive because the
                // condition above puts one point at or over that height and the next below it.
                const float f = (path[i - 1].y - start.y) / (path[i - 1].y - path[i].y);
                landing = lerpUnclamped(path[i - 1], path[i], f);
            }
        ASSERT_TRUE(landing.has_value()) << "still above the launch height at 3.13 s";
        // The steps lose about 0.02 s of flight; at 20 / 3.127 = 6.4 units a second that is 0.13,
        // which the limit of 0.15 lets through.
        EXPECT_LT(distance(*landing, start + Vector3{c.dx, 0, c.dz}), 0.15f);
        clear({&ball});
    }
}

TEST_F(PhysicsTest, GravitySwitchedOffKeepsABodyFloatingWhileOthersFall) {
    SceneObject& floater = object("Floater", {0, 10, 0});
    box(floater);
    RigidBody& floating = body(floater, false);
    SceneObject& faller = object("Faller", {3, 10, 0});
    box(faller);
    body(faller);
    box(object("Stand", {6, -0.5f, 0}), {2, 1, 2});
    SceneObject& sitter = object("Sitter", {6, 0.5f, 0});
    box(sitter);
    RigidBody& sitting = body(sitter);

    run(1);
    EXPECT_NEAR(floater.transform().position().y, 10, 1e-4);
    // Exact free fall over 1 s is 4.905. Velocity changes in steps of 0.02 s, which adds about 0.1
    // to the drop, hence the wide tolerance.
    EXPECT_NEAR(faller.transform().position().y, 10 - 0.5f * 9.81f, 0.15f);

    // Gravity comes back even to a body that fell asleep while floating.
    run(2.5);
    // Both have to be asleep here, or the checks below would pass without showing that a sleeping
    // body takes up the new gravity.
    ASSERT_TRUE(floating.isSleeping());
    ASSERT_TRUE(sitting.isSleeping());
    // No WakeUp call follows: switching gravity on has to wake the body itself.
    floating.setUseGravity(true);
    run(0.5);
    EXPECT_LT(floater.transform().position().y, 9);

    // World gravity, last writer wins, reaches the bodies that slept through the change.
    physics().setGravity({0, 2, 0});
    physics().setGravity({0, 5, 0});
    EXPECT_EQ(physics().gravity(), (Vector3{0, 5, 0}));
    // The world's gravity changed while this body slept, and here it is woken by hand. In 0.5 s it
    // then rises by 0.5 × 5 × 0.25 = 0.625, from 0.5 to about 1.125.
    sitting.WakeUp();
    run(0.5);
    EXPECT_NEAR(sitter.transform().position().y, 0.5f + 0.5f * 5 * 0.25f, 0.1f);
}

TEST_F(PhysicsTest, ForceModes) {
    struct Case {
        ForceMode mode;
        bool everyStep;
        float expectedSpeed; // after 1 s, mass 2, vector (10, 0, 0)
    };
    // With mass 2 and a vector of 10, Force gives 10 / 2 = 5 units/s² and so 5 units/s after 1 s,
    // while Acceleration ignores the mass and gives 10. Impulse changes the speed by 10 / 2 = 5 in
    // one go, and VelocityChange by the full 10.
    for (const Case& c : {Case{ForceMode::Force, true, 5}, Case{ForceMode::Acceleration, true, 10},
                          Case{ForceMode::Impulse, false, 5}, Case{ForceMode::VelocityChange, false, 10}}) {
        SCOPED_TRACE(int(c.mode));
        SceneObject& o = object("Pushed", {0, 0, 0});
        box(o);
        RigidBody& b = body(o, false);
        b.setMass(2);
        world_.runFrame(0.02);
        if (!c.everyStep) {
            b.AddForce({10, 0, 0}, c.mode);
            EXPECT_NEAR(b.velocity().x, c.expectedSpeed, 1e-4); // at once
        }
        // 50 steps of 0.02 s make up the 1 s. A force counts for one step, so it is added again
        // before each: 5 × 0.02 = 0.1 per step, 50 times, is 5. For the one-time modes the same
        // loop shows that the speed does not fade.
        for (int step = 0; step < 50; ++step) {
            if (c.everyStep) b.AddForce({10, 0, 0}, c.mode);
            world_.runFrame(0.02);
        }
        EXPECT_NEAR(b.velocity().x, c.expectedSpeed, 1e-3);
        clear({&o});
    }
}

TEST_F(PhysicsTest, ShapesRestOnTheGroundAtTheirSize) {
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> make;
        float restHeight; // of the object's origin above a ground at y = 0
    };
    // The expected height is how far the shape reaches below the object's origin: half of 3 for
    // the tall box, half of 1 × 2 for the scaled one.
    const std::vector<Case> cases = {
        {"box",
         [this](SceneObject& o) {
             box(o, {1, 3, 1});
         },
         1.5f},
        {"scaled box",
         [this](SceneObject& o) {
             o.transform().setLocalScale({2, 2, 2});
             box(o);
         },
         1.0f},
        {"box off centre",
         [this](SceneObject& o) {
             // The box reaches from 0.5 to 1.5 above the origin, so the origin ends up 0.5 below
             // the ground when the box rests on it.
             box(o).setCenter({0, 1, 0});
         },
         -0.5f},
        {"sphere", [](SceneObject& o) { o.addComponent<SphereCollider>().setRadius(0.75f); }, 0.75f},
        {"standing capsule",
         [](SceneObject& o) {
             // The height of 3 includes the round ends, so half of it lies below the origin.
             // Rotation is frozen because a capsule standing on its tip could topple.
             o.addComponent<CapsuleCollider>().setHeight(3);
             o.addComponent<RigidBody>().setFreezeRotation(true);
         },
         1.5f},
        {"lying capsule",
         [](SceneObject& o) {
             auto& c = o.addComponent<CapsuleCollider>();
             c.setHeight(3);
             c.setDirection(Axis::X);
             o.addComponent<RigidBody>().setFreezeRotation(true);
         },
         0.5f},
        {"mesh box", [](SceneObject& o) { o.addComponent<MeshCollider>().setMesh("box"); }, 0.5f},
        {"mesh cylinder", [](SceneObject& o) { o.addComponent<MeshCollider>().setMesh("cylinder"); }, 1.0f},
        {"mesh quad (hull)",
         [](SceneObject& o) {
             o.transform().setLocalEulerAngles({90, 0, 0});
             o.addComponent<MeshCollider>().setMesh("quad");
             o.addComponent<RigidBody>().setFreezeRotation(true);
         },
         0.01f},
        {"two children, one scaled",
         [this](SceneObject& o) {
             box(child("Left", {-1, 0, 0}, o));
             SceneObject& right = child("Right", {1, 0, 0}, o);
             // The right box becomes 3 high and reaches 1.5 below the origin, while the left one
             // reaches 0.5. The right one alone carries the pair, and frozen rotation keeps it
             // from tipping to the left.
             right.transform().setLocalScale({1, 3, 1});
             box(right);
             o.addComponent<RigidBody>().setFreezeRotation(true);
         },
         1.5f},
    };
    // The ground is a static triangle mesh: the primitive plane, 10 × 10 scaled to 60 × 60.
    SceneObject& ground = object("Ground", {0, 0, 0});
    ground.transform().setLocalScale({6, 1, 6});
    ground.addComponent<MeshCollider>().setMesh("plane");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = object(c.name, {0, 4, 0});
        c.make(o);
        // Cases that need frozen rotation add their own body in make; the others get a plain one
        // here, so that no object gets two.
        if (!o.findComponent<RigidBody>()) body(o);
        run(3);
        EXPECT_NEAR(o.transform().position().y, c.restHeight, 0.06f);
        clear({&o});
    }
}

TEST_F(PhysicsTest, PiecesLyingAskewMeetOnlyWhereTheirShapesDo) {
    // A plank turned across the world's axes has bounds far larger than itself. A piece that falls within
    // those bounds but beside the plank reaches the ground untouched; one that falls on the plank stays on
    // it.
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> make;
    };
    const std::vector<Case> shapes = {
        {"box",
         [this](SceneObject& o) {
             box(o, {0.5f, 0.5f, 0.5f});
         }},
        {"wedge",
         [](SceneObject& o) {
             o.transform().setLocalScale({0.8f, 0.8f, 0.3f});
             o.addComponent<MeshCollider>().setMesh("wedge");
         }},
        {"cylinder",
         [](SceneObject& o) {
             o.transform().setLocalScale({0.4f, 0.3f, 0.4f});
             o.addComponent<MeshCollider>().setMesh("cylinder");
         }},
        {"two boxes",
         [this](SceneObject& o) {
             box(child("Left", {-0.3f, 0, 0}, o), {0.4f, 0.4f, 0.4f});
             box(child("Right", {0.3f, 0, 0}, o), {0.4f, 0.4f, 0.4f});
         }},
    };
    ground();
    SceneObject& plank = object("Plank", {0, 1, 0});
    plank.transform().setLocalEulerAngles({0, 45, 0});
    box(plank, {8, 0.2f, 0.4f});
    auto& heard = plank.addComponent<PhysicsEventRecorder>();
    const Vector3 along = plank.transform().right(), across = plank.transform().forward();
    for (const Case& c : shapes)
        for (const bool onPlank : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (onPlank ? " on the plank" : " beside it"));
            const Vector3 at = plank.transform().position() + (onPlank ? along : across) * 2.0f;
            SceneObject& o = object(c.name, at + Vector3{0, 1.5f, 0});
            o.transform().setLocalEulerAngles({0, 20, 0});
            c.make(o);
            body(o).setFreezeRotation(true);
            heard.entries.clear();
            run(2);
            const float y = o.transform().position().y;
            if (onPlank) {
                EXPECT_GT(y, 1.1f);
                EXPECT_FALSE(heard.entries.empty());
            } else {
                EXPECT_LT(y, 0.6f);
                EXPECT_TRUE(heard.entries.empty());
            }
            clear({&o});
        }
}

TEST_F(PhysicsTest, PieceTakenOffAskewPlankKeepsNoContactEachTime) {
    // Beside a plank turned across the world's axes, a piece is still within the plank's bounds, so the pair
    // stays in the broad phase while the narrow phase leaves it out. Each time the piece is taken off the
    // plank, the points of its last touch go; each time it is set back, it touches again.
    SceneObject& plank = object("Plank", {0, 1, 0});
    plank.transform().setLocalEulerAngles({0, 45, 0});
    box(plank, {8, 0.2f, 0.4f});
    const Vector3 on = plank.transform().position() + plank.transform().right() * 2.0f + Vector3{0, 0.34f, 0};
    const Vector3 beside = on + plank.transform().forward() * 1.5f;
    SceneObject& piece = object("Piece", on);
    box(piece, {0.5f, 0.5f, 0.5f});
    body(piece).setFreezeRotation(true);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        piece.transform().setPosition(on);
        run(0.3);
        EXPECT_EQ(physics().stats().touchingPairs, 1);
        piece.transform().setPosition(beside);
        piece.findComponent<RigidBody>()->setVelocity(Vector3::zero());
        run(0.04);
        ASSERT_EQ(physics().stats().pairs, 1) << "the piece has left the plank's bounds";
        EXPECT_EQ(physics().stats().touchingPairs, 0);
    }
}

TEST_F(PhysicsTest, TransformsAndBodiesFollowEachOther) {
    ground();
    SceneObject& crate = object("Crate", {0, 0.5f, 0});
    box(crate);
    body(crate);
    SceneObject& lift = object("Lift", {5, 1, 0});
    box(lift, {2, 0.2f, 2});
    // Gravity stays on for the lift, yet it has to hang at y = 1: a kinematic body goes where its
    // transform puts it.
    body(lift).setIsKinematic(true);
    run(0.5);
    expectNear(crate.transform().position(), {0, 0.5f, 0}, 0.01f);

    // A moved dynamic body is teleported and goes on from there.
    crate.transform().setPosition({-3, 0.5f, 2});
    run(0.2);
    expectNear(crate.transform().position(), {-3, 0.5f, 2}, 0.01f);

    // A kinematic body follows its transform and is where rays find it.
    for (int i = 1; i <= 10; ++i) {
        // Rises in ten steps of 0.1 from 1 to 2. The lift is 0.2 thick, so the ray from above
        // should meet its top at 2.1.
        lift.transform().setPosition({5, 1 + 0.1f * float(i), 0});
        world_.runFrame(0.02);
    }
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({5, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.transform.get(), &lift);
    EXPECT_NEAR(hit.point.y, 2.1f, 1e-3);
    expectNear(lift.transform().position(), {5, 2, 0}, 1e-5f);

    // A static collider put under a body becomes part of it, and leaves it again.
    SceneObject& peg = object("Peg", {-3, 1.5f, 2});
    box(peg);
    run(0.1);
    peg.transform().setParent(&crate);
    const Vector3 onCrate = peg.transform().localPosition();
    crate.transform().setPosition({-3, 5, 2});
    run(0.5);
    EXPECT_LT(crate.transform().position().y, 4.5f); // falling, and the peg with it
    expectNear(peg.transform().localPosition(), onCrate, 1e-5f);
    EXPECT_EQ(peg.findComponent<BoxCollider>()->attachedRigidBody(), crate.findComponent<RigidBody>());
    ASSERT_TRUE(physics().raycast(peg.transform().position() + Vector3{0, 5, 0}, {0, -1, 0}, hit));
    // For a collider that belongs to a body, the hit names the body's object as transform and the
    // struck collider separately, so the peg's box is reported with the crate as its transform.
    EXPECT_EQ(hit.transform.get(), &crate);
    EXPECT_EQ(hit.collider.get(), peg.findComponent<BoxCollider>());
    peg.transform().setParent(nullptr);
    // Without the crate's body the peg is static again and has to hang in the air at this point
    // while the crate falls on.
    const Vector3 left = peg.transform().position();
    run(0.5);
    expectNear(peg.transform().position(), left, 1e-5f);
    ASSERT_TRUE(physics().raycast(left + Vector3{0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.transform.get(), &peg);
}

// ---- events -----------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, BodyPassingThroughATriggerEntersAndExits) {
    for (const bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "collider on a child of the body" : "collider on the body's object");
        SceneObject& zone = object("Zone", {0, 0, 0});
        zone.setTag("Zone");
        box(zone, {2, 2, 2}).setIsTrigger(true);
        auto& zoneEvents = zone.addComponent<PhysicsEventRecorder>();

        SceneObject& ball = object("Ball", {-5, 0, 0});
        ball.setTag("Ball");
        auto& ballEvents = ball.addComponent<PhysicsEventRecorder>();
        SceneObject& shape = onChild ? child("Shell", {0, 0, 0}, ball) : ball;
        shape.setTag("Ball");
        shape.addComponent<SphereCollider>();
        // With the shape on a child, both the body's object and the child carry a recorder, since
        // each of them has to hear the events of that collider.
        auto& shapeEvents = onChild ? shape.addComponent<PhysicsEventRecorder>() : ballEvents;
        RigidBody& b = body(ball, false);
        b.setVelocity({5, 0, 0});
        const int start = world_.time().frameCount();

        run(3);
        // The zone is told the collider's object, Shell in the child case, and not the object that
        // has the body; contact.body below is Ball's body either way.
        const std::string other = shape.name();
        EXPECT_EQ(zoneEvents.kinds(), (std::vector<std::string>{"entry:" + other, "exit:" + other}));
        EXPECT_EQ(ballEvents.kinds(), (std::vector<std::string>{"entry:Zone", "exit:Zone"}));
        if (onChild) {
            EXPECT_EQ(shapeEvents.kinds(), ballEvents.kinds());
        }
        ASSERT_EQ(zoneEvents.entries.size(), 2u);
        EXPECT_EQ(zoneEvents.entries[0].tag, "Ball");
        EXPECT_EQ(zoneEvents.entries[0].collider.get(), shape.findComponent<SphereCollider>());
        EXPECT_EQ(zoneEvents.entries[0].contact.body.get(), &b);
        EXPECT_EQ(ballEvents.entries[0].tag, "Zone");
        // Entered at x = -1.5 (after 0.7 s), left at x = 1.5 (1.3 s).
        EXPECT_NEAR(zoneEvents.entries[0].frame - start, 35, 2);
        // The sphere is out once its centre is 1 + 0.5 = 1.5 past the zone's centre: 6.5 units at
        // 5 a second take 1.3 s, or 65 frames of 0.02 s. The slack of 2 allows for the step in
        // which the change is noticed.
        EXPECT_NEAR(zoneEvents.entries[1].frame - start, 65, 2);
        expectNear(b.velocity(), {5, 0, 0}, 1e-4f); // a trigger does not push
        clear({&zone, &ball});
    }
}

TEST_F(PhysicsTest, TriggerSwitchedOnAroundASleepingBodySeesItEnterAndLeave) {
    SceneObject& g = ground();
    SceneObject& crate = object("Crate", {0, 0.5f, 0});
    box(crate);
    RigidBody& b = body(crate);
    run(4);
    ASSERT_TRUE(b.isSleeping());
    SceneObject& zone = object("Zone", {0, 0.5f, 0});
    // The zone is built while inactive, so its collider and recorder come into play together,
    // around a body that is already asleep.
    zone.setActive(false);
    box(zone, {4, 4, 4}).setIsTrigger(true);
    auto& events = zone.addComponent<PhysicsEventRecorder>();
    zone.setActive(true);
    run(0.1);
    EXPECT_EQ(events.kinds(), (std::vector<std::string>{"entry:Crate"}));
    run(4); // both asleep again: nothing changes
    zone.setActive(false);
    zone.setActive(true);
    run(0.1);
    EXPECT_EQ(events.kinds(), (std::vector<std::string>{"entry:Crate", "exit:Crate", "entry:Crate"}))
        << "switched off and on in one frame: left, then entered anew";
    clear({&g, &crate, &zone});
}

TEST_F(PhysicsTest, TriggerRidingOnABodyMeetsOthersButNotItsBody) {
    SceneObject& post = object("Post", {6, 0, 0});
    post.setTag("Post");
    box(post, {1, 3, 1});
    SceneObject& cart = object("Cart", {0, 0, 0});
    box(cart);
    auto& cartEvents = cart.addComponent<PhysicsEventRecorder>();
    SceneObject& sensor = child("Sensor", {1.5f, 0, 0}, cart);
    auto& reach = sensor.addComponent<SphereCollider>();
    reach.setRadius(1);
    reach.setIsTrigger(true);
    auto& sensorEvents = sensor.addComponent<PhysicsEventRecorder>();
    // This makes the cart's box and the child sensor parts of one body. The sensor must not report
    // the cart it rides on, and what it meets is also told to the recorder on the cart.
    body(cart).setIsKinematic(true);

    for (int i = 0; i < 100; ++i) { // a kinematic cart driven by its transform, 2 units a second
        cart.transform().setPosition({0.04f * float(i), 0, 0});
        world_.runFrame(0.02);
    }
    EXPECT_EQ(sensorEvents.kinds(), (std::vector<std::string>{"entry:Post"}));
    // A kinematic solid passes static ones without contact events.
    EXPECT_EQ(cartEvents.kinds(), (std::vector<std::string>{"entry:Post"}));
    ASSERT_FALSE(sensorEvents.entries.empty());
    // The sphere reaches the post's face (x = 5.5) when the cart is at 3: at frame 75.
    EXPECT_NEAR(sensorEvents.entries[0].frame, 75, 2);
}

TEST_F(PhysicsTest, ContactEntryOncePerTouch) {
    SceneObject& a = object("A", {-2, 0, 0});
    box(a);
    auto& aEvents = a.addComponent<PhysicsEventRecorder>();
    RigidBody& aBody = body(a, false);
    SceneObject& b = object("B", {2, 0, 0});
    b.setTag("Bee");
    box(b);
    auto& bEvents = b.addComponent<PhysicsEventRecorder>();
    RigidBody& bBody = body(b, false);
    aBody.setVelocity({2, 0, 0});
    bBody.setVelocity({-2, 0, 0});

    run(2); // they meet after 0.75 s and stay together
    ASSERT_EQ(aEvents.kinds(), (std::vector<std::string>{"contact:B"}));
    ASSERT_EQ(bEvents.kinds(), (std::vector<std::string>{"contact:A"}));
    // This refers into the vector. A later event can make the vector reallocate, so onA must not
    // be used after the next run.
    const Contact& onA = aEvents.entries[0].contact;
    EXPECT_EQ(onA.tag, "Bee");
    EXPECT_EQ(onA.body.get(), &bBody);
    EXPECT_NEAR(onA.point.x, 0, 0.05f);
    expectNear(onA.normal, {-1, 0, 0}, 1e-3f); // toward A
    // The other side's velocity minus one's own, as it was before the impact: -2 - 2 = -4 for A
    // and 2 - (-2) = 4 for B.
    expectNear(onA.relativeVelocity, {-4, 0, 0}, 1e-3f);
    expectNear(bEvents.entries[0].contact.normal, {1, 0, 0}, 1e-3f);
    expectNear(bEvents.entries[0].contact.relativeVelocity, {4, 0, 0}, 1e-3f);

    // Apart, then together again: a second touch.
    b.transform().setPosition({4, 0, 0});
    // The impact stopped both boxes, so B needs a new push. Its face has about 3.5 units to go to
    // reach A, which takes 1.75 of the 2 s.
    bBody.setVelocity({-2, 0, 0});
    run(2);
    EXPECT_EQ(aEvents.kinds(), (std::vector<std::string>{"contact:B", "contact:B"}));
    EXPECT_EQ(bEvents.kinds(), (std::vector<std::string>{"contact:A", "contact:A"}));
}

TEST_F(PhysicsTest, ColliderTakenAwayLeavesTriggersAndRays) {
    struct Case {
        const char* name;
        std::function<void(World&, SceneObject&)> takeAway;
        bool crateHearsExit; // its recorder is still active
    };
    const std::vector<Case> cases = {
        {"disable collider",
         [](World&, SceneObject& o) { o.findComponent<BoxCollider>()->setEnabled(false); }, true},
        {"destroy collider", [](World& w, SceneObject& o) { w.destroy(*o.findComponent<BoxCollider>()); },
         true},
        {"destroy object", [](World& w, SceneObject& o) { w.destroy(o); }, false},
        {"deactivate object", [](World&, SceneObject& o) { o.setActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& zone = object("Zone", {0, 0, 0});
        box(zone, {4, 4, 4}).setIsTrigger(true);
        auto& zoneEvents = zone.addComponent<PhysicsEventRecorder>();
        SceneObject& wall = object("Wall", {0, 0, 5});
        box(wall);
        SceneObject& crate = object("Crate", {0, 0, 0});
        crate.setTag("Crate");
        box(crate);
        auto& crateEvents = crate.addComponent<PhysicsEventRecorder>();
        body(crate, false);
        // Two of the cases destroy the crate, after which the plain reference is dead; the Ref
        // turns empty instead and lets clear skip it.
        const Ref<SceneObject> crateRef(&crate);

        run(0.1);
        ASSERT_EQ(zoneEvents.kinds(), (std::vector<std::string>{"entry:Crate"}));
        RaycastHit hit;
        ASSERT_TRUE(physics().raycast({0, 0, -10}, {0, 0, 1}, hit));
        EXPECT_EQ(hit.transform.get(), &crate);
        // The crate's near face is at z = -0.5, which is 9.5 from the ray's start. The trigger's
        // face at z = -2 comes first but does not stop the ray.
        EXPECT_NEAR(hit.distance, 9.5f, 1e-3);

        c.takeAway(world_, crate);
        // At once, before any step: the ray goes through to the wall.
        ASSERT_TRUE(physics().raycast({0, 0, -10}, {0, 0, 1}, hit));
        EXPECT_EQ(hit.transform.get(), &wall);
        EXPECT_NEAR(hit.distance, 14.5f, 1e-3);

        world_.runFrame(0.02);
        ASSERT_EQ(zoneEvents.entries.size(), 2u);
        // Kind and tag are checked instead of kinds(), because the recorded name can be empty when
        // the crate has been destroyed.
        EXPECT_EQ(zoneEvents.entries[1].kind, "exit");
        EXPECT_EQ(zoneEvents.entries[1].tag, "Crate");
        if (c.crateHearsExit) { // otherwise its recorder is gone or switched off
            EXPECT_EQ(crateEvents.entries.size(), 2u);
        }
        run(0.5);
        EXPECT_EQ(zoneEvents.entries.size(), 2u);
        clear({&zone, &wall, crateRef});
    }
}

TEST_F(PhysicsTest, EitherSideThatListensHearsTheOtherWithoutHandlers) {
    // Only pairs with a listener on one side are followed: each side alone must hear the whole touch.
    for (const bool zoneListens : {true, false}) {
        SCOPED_TRACE(zoneListens ? "the zone listens" : "the crate listens");
        SceneObject& zone = object("Zone", {0, 0, 0});
        box(zone, {4, 4, 4}).setIsTrigger(true);
        SceneObject& crate = object("Crate", {0, 0, -6});
        box(crate);
        RigidBody& crateBody = body(crate, false);
        auto& heard = (zoneListens ? zone : crate).addComponent<PhysicsEventRecorder>();
        crateBody.setVelocity({0, 0, 10});
        // Zone and crate overlap while their centres are within 2 + 0.5 = 2.5 of each other. From
        // z = -6 that begins after 3.5 units, 0.35 s at 10 a second, and ends after 8.5 units.
        run(1.2); // in at 0.35 s, out at 0.85 s
        EXPECT_EQ(heard.kinds(), (std::vector<std::string>{zoneListens ? "entry:Crate" : "entry:Zone",
                                                           zoneListens ? "exit:Crate" : "exit:Zone"}));
        clear({&zone, &crate});
    }
    SceneObject& g = ground();
    SceneObject& falling = object("Falling", {0, 2, 0});
    box(falling);
    body(falling);
    // The ground has no body, so this also checks that a static collider's object hears contacts.
    auto& groundHeard = g.addComponent<PhysicsEventRecorder>();
    run(1);
    EXPECT_EQ(groundHeard.kinds(), (std::vector<std::string>{"contact:Falling"}));
}

TEST_F(PhysicsTest, ListenerAddedDuringATouchHearsItsEndAndTheNextTouch) {
    // A component that starts listening takes what its object touches as touching already: no entry for
    // it, but the exit, and every later touch.
    SceneObject& zone = object("Zone", {0, 0, 0});
    box(zone, {4, 4, 4}).setIsTrigger(true);
    SceneObject& crate = object("Crate", {0, 0, 0});
    box(crate);
    body(crate, false);
    SceneObject& g = ground();
    // Lowers the ground to a top at y = -10, clear of the zone around the origin; Rest, placed at
    // -9.5, lies exactly on it.
    g.transform().setPosition({0, -10.5f, 0});
    SceneObject& rest = object("Rest", {20, -9.5f, 0});
    box(rest);
    body(rest);
    run(3); // the crate sits in the zone, Rest has landed; both are asleep
    ASSERT_TRUE(rest.findComponent<RigidBody>()->isSleeping());

    auto& zoneHeard = zone.addComponent<PhysicsEventRecorder>();
    auto& restHeard = rest.addComponent<PhysicsEventRecorder>();
    run(0.5);
    EXPECT_TRUE(zoneHeard.entries.empty());
    EXPECT_TRUE(restHeard.entries.empty());

    crate.transform().setPosition({0, 0, 8});
    rest.transform().setPosition({20, -8, 0});
    run(1.5);
    EXPECT_EQ(zoneHeard.kinds(), (std::vector<std::string>{"exit:Crate"}));
    // Lifting Rest off the ground adds no entry of its own; the one expected here is its second
    // landing, after a fall of 1.5 units.
    EXPECT_EQ(restHeard.kinds(), (std::vector<std::string>{"contact:Ground"}));
    crate.transform().setPosition({0, 0, 0});
    run(0.1);
    EXPECT_EQ(zoneHeard.kinds(), (std::vector<std::string>{"exit:Crate", "entry:Crate"}));
}

TEST_F(PhysicsTest, ColliderTakenAwayInTheStepBeforeItWouldEnterSendsNothing) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        SceneObject& zone = object("Zone", {0, 0, 0});
        box(zone, {4, 4, 4}).setIsTrigger(true);
        auto& zoneEvents = zone.addComponent<PhysicsEventRecorder>();
        SceneObject& crate = object("Crate", {0, 0, 0});
        box(crate);
        body(crate, false);
        // The crate starts inside the zone, so the first simulation step would report an entry.
        // The action runs in onPhysicsStep, ahead of that step, and takes the collider away in
        // time.
        crate.addComponent<PhysicsStepAction>().action = [&] {
            if (destroy)
                world_.destroy(crate);
            else
                crate.findComponent<BoxCollider>()->setEnabled(false);
        };
        const Ref<SceneObject> crateRef(&crate);
        run(0.5);
        EXPECT_TRUE(zoneEvents.entries.empty());
        clear({&zone, crateRef});
    }
}

TEST_F(PhysicsTest, HandlersMayDestroyWhatTheyTouch) {
    // Five boxes land together. The ground's handler destroys the first box it hears of, the ground itself
    // and copies a new box; the other landings of that step are not reported, and the rest fall through.
    SceneObject& g = ground();
    int groundHeard = 0;
    SceneObject* spare = nullptr;
    g.addComponent<PhysicsContactAction>().action = [&](const Contact& c) {
        ++groundHeard;
        // The copy is made before its source is destroyed, and it is renamed so that the searches
        // for the Box names below find the originals. The ground, whose component is running this
        // handler, goes last.
        spare = &world_.copy(*c.object, {0, 5, 0}, Quaternion::identity());
        spare->setName("Spare");
        world_.destroy(*c.object);
        world_.destroy(g);
    };
    std::vector<PhysicsEventRecorder*> boxEvents;
    for (int i = 0; i < 5; ++i) {
        // The boxes start 0.1 above the ground and 2 apart, so they do not touch each other and
        // land in the same step.
        SceneObject& o = object("Box" + std::to_string(i), {float(i) * 2, 0.6f, 0});
        box(o);
        body(o);
        boxEvents.push_back(&o.addComponent<PhysicsEventRecorder>());
    }
    run(0.6);
    EXPECT_EQ(groundHeard, 1);
    EXPECT_EQ(world_.find("/Ground"), nullptr);
    int survivors = 0, heard = 0;
    for (int i = 0; i < 5; ++i)
        if (world_.find("/Box" + std::to_string(i))) {
            ++survivors;
            // A recorder is read only after its box has been found, because the pointer kept for
            // the destroyed box is dead.
            heard += int(boxEvents[std::size_t(i)]->entries.size());
            // A box held up by the ground would rest at 0.5; lower than 0.4 means it is falling
            // through where the ground was.
            EXPECT_LT(world_.find("/Box" + std::to_string(i))->transform().position().y, 0.4f);
        }
    EXPECT_EQ(survivors, 4);
    EXPECT_EQ(heard, 0);
    ASSERT_NE(spare, nullptr);
    EXPECT_LT(spare->transform().position().y, 5);
}

TEST_F(PhysicsTest, DestroyedBodyLeavesTheSimulationWithoutHandlers) {
    ground();
    SceneObject& bottom = object("Bottom", {0, 0.5f, 0});
    box(bottom);
    body(bottom);
    SceneObject& top = object("Top", {0, 1.5f, 0});
    box(top);
    body(top);
    auto& topEvents = top.addComponent<PhysicsEventRecorder>();
    RigidBody& topBody = *top.findComponent<RigidBody>();
    run(3);
    EXPECT_NEAR(top.transform().position().y, 1.5f, 0.01f);
    ASSERT_TRUE(topBody.isSleeping()); // and must not stay hanging where Bottom was
    EXPECT_EQ(topEvents.kinds(), (std::vector<std::string>{"contact:Bottom"}));

    world_.destroy(bottom);
    RaycastHit hit;
    // The ray passes at y = 0.5, over the ground and under Top, whose lower face is at 1, so
    // nothing but Bottom could stop it.
    EXPECT_FALSE(physics().raycast({0, 0.5f, -10}, {0, 0, 1}, hit)) << "hit " << hit.tag; // where Bottom was
    world_.runFrame(0.02); // Bottom is freed at the end of this frame
    run(1);
    EXPECT_NEAR(top.transform().position().y, 0.5f, 0.01f);
    EXPECT_EQ(topEvents.kinds(), (std::vector<std::string>{"contact:Bottom", "contact:Ground"}));
}

// Bodies leave and rejoin the simulation in any order (switched off and on, made kinematic and back,
// destroyed and replaced): each one in it is still stepped, and none that left is.
TEST_F(PhysicsTest, BodiesLeavingAndRejoiningInAnyOrderAreAllStillSimulated) {
    std::mt19937 random(5);
    std::vector<SceneObject*> bodies;
    const auto make = [&](int i) -> SceneObject& {
        SceneObject& o = object("B" + std::to_string(i), {float(i) * 2, 50, 0});
        box(o);
        body(o);
        return o;
    };
    for (int i = 0; i < 24; ++i)
        bodies.push_back(&make(i));
    world_.runFrame(0.02);
    for (int round = 0; round < 8; ++round) {
        for (int k = 0; k < 10; ++k) {
            const std::size_t i = random() % bodies.size();
            SceneObject& o = *bodies[i];
            RigidBody& rb = *o.findComponent<RigidBody>();
            switch (random() % 3) {
            case 0:
                o.setActive(!o.activeSelf());
                break;
            case 1:
                rb.setIsKinematic(!rb.isKinematic());
                break;
            case 2:
                world_.destroy(o);
                bodies[i] = &make(int(i));
                break;
            }
        }
        world_.runFrame(0.02);
    }
    std::vector<float> heights;
    for (SceneObject* o : bodies)
        heights.push_back(o->transform().position().y);
    run(0.2);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const SceneObject& o = *bodies[i];
        const bool falls = o.activeSelf() && !o.findComponent<RigidBody>()->isKinematic();
        const float drop = heights[i] - o.transform().position().y;
        if (falls)
            EXPECT_GT(drop, 0.1f) << o.name() << " is in the simulation";
        else
            EXPECT_EQ(drop, 0) << o.name() << " is kinematic or off";
    }
}

TEST_F(PhysicsTest, SleeperWakesWhenTheManyCollidersItRestsOnLeaveOrMoveTogether) {
    // Two thousand static colliders in one spot: each that leaves or moves must not look at all the others.
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "moved away");
        SceneObject& g = ground();
        std::vector<SceneObject*> pile;
        for (int i = 0; i < 2000; ++i) {
            pile.push_back(&object("Pile", {0, 0.5f, 0}));
            box(*pile.back());
        }
        SceneObject& top = object("Top", {0, 1.5f, 0});
        box(top);
        RigidBody& topBody = body(top);
        run(3);
        ASSERT_TRUE(topBody.isSleeping());
        for (SceneObject* o : pile) {
            if (destroy)
                world_.destroy(*o);
            else
                o->transform().setPosition({50, 0.5f, 50});
        }
        run(1);
        EXPECT_NEAR(top.transform().position().y, 0.5f, 0.01f);
        // clear() takes a list written out in braces, so this one of varying length is destroyed
        // by hand in the same way. The pile is added only if it was moved, since after the destroy
        // pass its pointers are dead.
        std::vector<Ref<SceneObject>> all{Ref<SceneObject>(&g), Ref<SceneObject>(&top)};
        if (!destroy)
            for (SceneObject* o : pile)
                all.emplace_back(o);
        for (const Ref<SceneObject>& r : all)
            if (SceneObject* o = r.get()) world_.destroy(*o);
        world_.runFrame(0);
    }
}

// ---- rays -------------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, CameraRayThroughTheScreenCentreHitsWhatIsStraightAhead) {
    struct Case {
        const char* name;
        bool onBody;       // the collider is on a child of a rigid body
        bool triggerInWay; // a trigger stands between camera and box
        bool rayTarget;    // ... and rays hit it
    };
    // The centre of an 800 × 480 screen is (400, 240), the point used below to get a ray along the
    // camera's forward direction.
    world_.input().setScreenSize(800, 480);
    SceneObject& eye = object("Camera", {1, 2, -10});
    eye.transform().setEulerAngles({10, 20, 0});
    Camera& camera = eye.addComponent<Camera>();
    const Vector3 forward = eye.transform().forward();
    const Vector3 ahead = eye.transform().position() + forward * 10;

    for (const Case& c :
         {Case{"static box", false, false, false}, Case{"body", true, false, false},
          Case{"trigger", false, true, false}, Case{"ray-target trigger", false, true, true}}) {
        SCOPED_TRACE(c.name);
        SceneObject& holder = object("Holder", ahead);
        holder.setTag("Target");
        // Turned like the camera, the box shows it a square face, so the hit normal is opposite to
        // forward and the distance comes out round.
        holder.transform().setRotation(eye.transform().rotation());
        SceneObject& target = c.onBody ? child("Part", {0, 0, 0}, holder) : holder;
        box(target, {2, 2, 2});
        if (c.onBody) body(holder, false);
        SceneObject* veil = nullptr;
        if (c.triggerInWay) {
            veil = &object("Veil", eye.transform().position() + forward * 5);
            veil->transform().setRotation(eye.transform().rotation());
            auto& v = box(*veil, {3, 3, 1});
            v.setIsTrigger(true);
            v.setRayTarget(c.rayTarget);
        }

        const Ray ray = camera.screenPointToRay({400, 240});
        RaycastHit hit;
        ASSERT_TRUE(physics().raycast(ray.origin, ray.direction, hit));
        // The veil is centred at 5 and 1 deep, giving 4.5; the box is centred at 10 and 2 deep,
        // giving 9. A trigger that is not a ray target is passed through.
        const float expected = c.rayTarget ? 4.5f : 9;
        expectNear(hit.point, eye.transform().position() + forward * expected, 1e-3f);
        expectNear(hit.normal, -forward, 1e-3f);
        EXPECT_NEAR(hit.distance, expected, 1e-3);
        EXPECT_EQ(hit.transform.get(), c.rayTarget ? veil : &holder);
        EXPECT_EQ(hit.collider.get(), c.rayTarget
                                          ? static_cast<Component*>(veil->findComponent<BoxCollider>())
                                          : target.findComponent<BoxCollider>());
        EXPECT_EQ(hit.rigidBody.get(), c.onBody ? holder.findComponent<RigidBody>() : nullptr);
        // The tag belongs to the object of the collider that was hit. In the body case that is the
        // untagged child Part, although hit.transform names the tagged Holder.
        EXPECT_EQ(hit.tag, c.rayTarget ? "Untagged" : c.onBody ? "Untagged" : "Target");
        // With its reach cut 0.01 short of the surface the same ray finds nothing.
        EXPECT_FALSE(physics().raycast(ray.origin, ray.direction, hit, expected - 0.01f));
        clear({&holder, veil});
    }
}

// ---- debris -----------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, SettledDebrisRestsBesideARestlessBodyAndMovesAgainWhenDisturbed) {
    ground();
    std::vector<RigidBody*> stack;
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = object("Piece" + std::to_string(i), {0, 0.5f + float(i), 0});
        box(o);
        stack.push_back(&body(o));
        stack.back()->setIsDebris(true);
    }
    // A body that never rests, touching the stack: alone, it would keep the pile awake with it.
    SceneObject& restless = object("Restless", {1.05f, 0.5f, 0});
    box(restless);
    body(restless);
    restless.addComponent<PhysicsRestless>();
    run(2.5);
    for (RigidBody* b : stack)
        EXPECT_TRUE(b->isSleeping()) << b->object().name();
    EXPECT_EQ(physics().stats().frozenDebris, 3);

    // A body that lands hard on the top piece sets it moving again.
    SceneObject& hammer = object("Hammer", {0.3f, 4, 0});
    box(hammer, {0.5f, 0.5f, 0.5f});
    body(hammer).setVelocity({0, -15, 0});
    run(0.1);
    EXPECT_FALSE(stack[2]->isSleeping());
    clear({&hammer, &restless});
    run(2);
    ASSERT_TRUE(stack[1]->isSleeping());

    // Taking the bottom piece away lets the ones above fall.
    const float before = stack[1]->transform().position().y;
    world_.destroy(stack[0]->object());
    run(0.5);
    EXPECT_LT(stack[1]->transform().position().y, before - 0.5f);
}

TEST_F(PhysicsTest, DebrisShakenInPlaceComesToRestAndDebrisGoingSomewhereDoesNot) {
    // Each step while it is awake, a piece in the air (without gravity) is set moving at 1 m/s: to and fro,
    // as the solver shakes a piece caught between parked debris with too little room, or straight on.
    struct Case {
        const char* name;
        bool toAndFro;
        bool rests;
    };
    const Case cases[] = {{"shaken in place", true, true}, {"sliding on", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& piece = object("Piece", {0, 1, 0});
        box(piece, {0.3f, 0.3f, 0.3f});
        RigidBody& b = body(piece, false);
        b.setIsDebris(true);
        auto& shake = piece.addComponent<PhysicsStepHook>();
        float sign = 1;
        shake.action = [&] {
            if (b.isSleeping()) return;
            sign = c.toAndFro ? -sign : 1;
            b.setVelocity({sign, 0, 0});
        };
        run(2);
        EXPECT_EQ(b.isSleeping(), c.rests);
        const float x = piece.transform().position().x;
        run(1);
        if (c.rests) {
            EXPECT_NEAR(piece.transform().position().x, x, 1e-5f) << "it stays where it came to rest";
        } else {
            EXPECT_GT(piece.transform().position().x, x + 0.5f) << "it goes on";
        }
        clear({&piece});
    }
}

TEST_F(PhysicsTest, PiecesOfOneBreakMeetFromTheStepAfterTheyComeOut) {
    // Two boxes 0.2 m inside each other, without gravity: how far apart their centres are after the first
    // step and after a few more.
    struct Case {
        const char* name;
        bool sameParent, bothDebris, together;
        bool pushedAtOnce;
    };
    const Case cases[] = {
        {"pieces of one break", true, true, true, false},
        {"pieces of two breaks", false, true, true, true},
        {"a piece and a body that is not debris", true, false, true, true},
        {"a piece and one that came out a step earlier", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& groupA = object("PiecesA", {});
        SceneObject& groupB = c.sameParent ? groupA : object("PiecesB", {});
        SceneObject& first = child("First", {0, 5, 0}, groupA);
        box(first);
        body(first, false).setIsDebris(true);
        if (!c.together) run(0.02);
        SceneObject& second = child("Second", {0.8f, 5, 0}, groupB);
        box(second);
        body(second, false).setIsDebris(c.bothDebris);
        const auto gap = [&] { return second.transform().position().x - first.transform().position().x; };
        run(0.02);
        if (c.pushedAtOnce)
            EXPECT_GT(gap(), 0.8f + 1e-3f);
        else
            EXPECT_NEAR(gap(), 0.8f, 1e-5f);
        run(0.2);
        EXPECT_GT(gap(), 0.9f);
        clear({&groupA, &groupB});
    }
}

TEST_F(PhysicsTest, DebrisPastTheBudgetFadesOutLongestRestingFirstThenOldestMoving) {
    ground();
    physics().setDebrisBudget(3);
    auto debris = [this](const std::string& name, Vector3 at) -> RigidBody& {
        SceneObject& o = object(name, at);
        box(o);
        o.addComponent<MeshRenderer>();
        RigidBody& b = body(o);
        b.setIsDebris(true);
        return b;
    };
    // Three pieces come to rest half a second apart, so they settle in that order.
    std::vector<Ref<SceneObject>> resting;
    for (int i = 0; i < 3; ++i) {
        resting.emplace_back(&debris("Rest" + std::to_string(i), {float(i) * 3, 0.5f, 0}).object());
        run(0.5);
    }
    run(3);
    for (const Ref<SceneObject>& o : resting)
        ASSERT_TRUE(o->findComponent<RigidBody>()->isSleeping());
    EXPECT_EQ(linesContaining("debris budget"), 0);

    // Two more make five: the two that have rested longest fade out, and count no more while they do.
    debris("Flying1", {0, 20, 10});
    debris("Flying2", {3, 20, 10});
    world_.runFrame(0.02);
    EXPECT_EQ(linesContaining("debris budget 3: recycling 2 at rest, 0 moving"), 1);
    run(0.3);
    EXPECT_EQ(linesContaining("debris budget"), 1);
    ASSERT_NE(resting[0].get(), nullptr);
    const float alpha = resting[0]->findComponent<MeshRenderer>()->color.a;
    EXPECT_GT(alpha, 0.1f);
    EXPECT_LT(alpha, 0.9f);
    EXPECT_EQ(resting[2]->findComponent<MeshRenderer>()->color.a, 1);
    run(0.6);
    EXPECT_EQ(resting[0].get(), nullptr);
    EXPECT_EQ(resting[1].get(), nullptr);
    ASSERT_NE(resting[2].get(), nullptr);

    // A budget of one: the last resting piece goes, then the oldest of the moving ones.
    physics().setDebrisBudget(1);
    world_.runFrame(0.02);
    EXPECT_EQ(linesContaining("debris budget 1: recycling 1 at rest, 1 moving"), 1);
    run(1);
    EXPECT_EQ(resting[2].get(), nullptr);
    EXPECT_EQ(world_.find("/Flying1"), nullptr);
    ASSERT_NE(world_.find("/Flying2"), nullptr);
}

// ---- scene data -------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, EveryFieldIsSetByNameFromSceneData) {
    const char* scene = R"({"name": "Fields", "objects": [
        {"name": "Body", "components": [
            {"type": "RigidBody", "mass": 2, "useGravity": false, "isKinematic": true, "velocity": [1, 2, 3],
             "angularVelocity": [0, 1, 0], "drag": 0.5, "angularDrag": 0.25, "isDebris": true,
             "freezeRotation": true},
            {"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0], "isTrigger": true, "friction": 0.2,
             "bounciness": 0.7, "rayTarget": true, "enabled": false}]},
        {"name": "Shapes", "components": [
            {"type": "SphereCollider", "radius": 2},
            {"type": "CapsuleCollider", "radius": 0.3, "height": 3, "direction": "z"},
            {"type": "MeshCollider", "mesh": "cylinder"}]}]})";
    std::string error;
    ASSERT_TRUE(SceneLoader(world_).loadText(scene, "fields.scene.json", error)) << error;
    SceneObject& o = *world_.find("/Body");
    const RigidBody& b = *o.findComponent<RigidBody>();
    EXPECT_EQ(b.mass(), 2);
    EXPECT_FALSE(b.useGravity());
    EXPECT_TRUE(b.isKinematic());
    EXPECT_EQ(b.velocity(), (Vector3{1, 2, 3}));
    EXPECT_EQ(b.angularVelocity(), (Vector3{0, 1, 0}));
    EXPECT_EQ(b.drag(), 0.5f);
    EXPECT_EQ(b.angularDrag(), 0.25f);
    EXPECT_TRUE(b.isDebris());
    EXPECT_TRUE(b.freezeRotation());
    const BoxCollider& box = *o.findComponent<BoxCollider>();
    EXPECT_EQ(box.size(), (Vector3{1, 2, 3}));
    EXPECT_EQ(box.center(), (Vector3{0, 1, 0}));
    EXPECT_TRUE(box.isTrigger());
    EXPECT_EQ(box.friction(), 0.2f);
    EXPECT_EQ(box.bounciness(), 0.7f);
    EXPECT_TRUE(box.rayTarget());
    EXPECT_FALSE(box.enabled());
    SceneObject& shapes = *world_.find("/Shapes");
    EXPECT_EQ(shapes.findComponent<SphereCollider>()->radius(), 2);
    const CapsuleCollider& capsule = *shapes.findComponent<CapsuleCollider>();
    EXPECT_EQ(capsule.radius(), 0.3f);
    EXPECT_EQ(capsule.height(), 3);
    EXPECT_EQ(capsule.direction(), Axis::Z);
    EXPECT_EQ(shapes.findComponent<MeshCollider>()->mesh(), "cylinder");

    // A live body takes a field written by name at once.
    SceneObject& ball = object("Ball", {0, 5, 0});
    RigidBody& live = body(ball);
    world_.runFrame(0.02);
    ASSERT_TRUE(
        SceneLoader(world_).setField(live, *live.classInfo().findField("useGravity"), "false", error));
    // One frame of gravity has already given the ball about 9.81 × 0.02 = 0.2 units/s. Without
    // this write it would drift 0.2 in the second below, far over the 1e-4 allowed.
    ASSERT_TRUE(
        SceneLoader(world_).setField(live, *live.classInfo().findField("velocity"), "[0, 0, 0]", error));
    const float y = ball.transform().position().y;
    run(1);
    EXPECT_NEAR(ball.transform().position().y, y, 1e-4);

    // An unknown direction makes the load fail, and the message has to name the field so that the
    // mistake can be found in the scene data.
    EXPECT_FALSE(SceneLoader(world_).loadText(
        R"({"name": "Bad", "objects": [{"name": "C", "components": [{"type": "CapsuleCollider", "direction": "w"}]}]})",
        "bad.scene.json", error));
    EXPECT_NE(error.find("direction"), std::string::npos) << error;
}

} // namespace
} // namespace host

namespace host {
namespace {

// An object moved by setting its pose (the runner's `place`, or game code) enters and leaves triggers
// where it lands, as if it had moved there, whatever carries its collider.
TEST_F(PhysicsTest, TeleportedObjectsEnterAndLeaveTriggersWhereTheyLand) {
    enum class Carrier { Dynamic, Sleeping, Kinematic, Static };
    const std::vector<std::pair<const char*, Carrier>> cases = {{"dynamic body", Carrier::Dynamic},
                                                                {"sleeping body", Carrier::Sleeping},
                                                                {"kinematic body", Carrier::Kinematic},
                                                                {"static collider", Carrier::Static}};
    for (const auto& [name, carrier] : cases) {
        SCOPED_TRACE(name);
        SceneObject& zone = object("Zone", {0, 0, 0});
        box(zone, {2, 2, 2}).setIsTrigger(true);
        auto& zoneEvents = zone.addComponent<PhysicsEventRecorder>();
        SceneObject& crate = object("Crate", {50, 0, 0});
        box(crate);
        // For Static no branch applies: crate and zone are then two colliders without a body and
        // still have to report to each other.
        if (carrier == Carrier::Dynamic || carrier == Carrier::Sleeping) body(crate, false);
        if (carrier == Carrier::Kinematic) body(crate).setIsKinematic(true);
        if (carrier == Carrier::Sleeping) {
            world_.runFrame(0.02);
            crate.findComponent<RigidBody>()->Sleep();
        }
        run(0.1);
        ASSERT_TRUE(zoneEvents.entries.empty());

        // The crate lands 0.5 from the centre of a zone that reaches 1 each way, and one frame has
        // to be enough for the entry, without any motion in between.
        crate.transform().setPosition({0.5f, 0, 0});
        world_.runFrame(0.02);
        EXPECT_EQ(zoneEvents.kinds(), std::vector<std::string>{"entry:Crate"}) << "in the first step after";
        crate.transform().setPosition({0.5f, 0, 0.3f}); // moved within the zone: still inside
        world_.runFrame(0.02);
        crate.transform().setPosition({-50, 0, 0});
        world_.runFrame(0.02);
        EXPECT_EQ(zoneEvents.kinds(), (std::vector<std::string>{"entry:Crate", "exit:Crate"}));
        // Later frames must add nothing: a teleport gives one exit, not one for each step spent
        // outside.
        run(0.2);
        EXPECT_EQ(zoneEvents.entries.size(), 2u);

        // The zone moved onto the object, and away again.
        zone.transform().setPosition({-50, 0, 0.5f});
        world_.runFrame(0.02);
        // One frame has run since the zone was moved onto the crate, so entry and exit are seen
        // separately. The crate is still at x = -50, as gravity moves it in none of the cases.
        zone.transform().setPosition({0, 0, 0});
        world_.runFrame(0.02);
        EXPECT_EQ(zoneEvents.kinds(),
                  (std::vector<std::string>{"entry:Crate", "exit:Crate", "entry:Crate", "exit:Crate"}));
        clear({&zone, &crate});
    }
}

TEST_F(PhysicsTest, AKinematicBodyTeleportedBesideAPileDoesNotFlingIt) {
    ground();
    SceneObject& box1 = object("Box", {0, 0.5f, 0});
    box(box1);
    body(box1);
    run(1);
    SceneObject& pusher = object("Pusher", {40, 0.5f, 0});
    box(pusher);
    body(pusher).setIsKinematic(true);
    run(0.1);
    // The jump is 39.1 units in one 0.02 s frame, about 1955 a second if it were read as motion.
    // The pusher's near face lands at 0.4, which is 0.1 inside the box's face at 0.5.
    pusher.transform().setPosition({0.9f, 0.5f, 0}); // overlapping the box a little
    run(0.5);
    // The overlap may still push the box aside gently, so the check is an upper limit and not
    // zero.
    EXPECT_LT(box1.findComponent<RigidBody>()->velocity().magnitude(), 5)
        << "a teleport is not a motion at 2,000 units a second";
}

// A pair with a trigger on one side is followed only while a side hears triggers: many volumes nobody
// listens to in one spot (a pile of explosions) cost what they touch, not each other.
TEST_F(PhysicsTest, TriggersNobodyHearsMakeNoPairsAmongThemselvesNorWithQuietBodies) {
    constexpr int kEach = 40;
    std::vector<SceneObject*> volumes;
    for (int i = 0; i < kEach; ++i) {
        SceneObject& still = object("Still", {0, 0, 0}); // a static trigger
        box(still, {3, 3, 3}).setIsTrigger(true);
        SceneObject& moved = object("Moved", {0, 1, 0}); // a static trigger that code moves
        box(moved, {3, 3, 3}).setIsTrigger(true);
        SceneObject& blast = object("Blast", {0, 0, 0}); // a kinematic body of a trigger only
        blast.addComponent<SphereCollider>().setIsTrigger(true);
        blast.findComponent<SphereCollider>()->setRadius(2);
        body(blast).setIsKinematic(true);
        SceneObject& cart = object("Cart", {0, 20, 0}); // a trigger riding on a kinematic solid far above
        box(cart, {0.5f, 0.5f, 0.5f});
        SceneObject& sensor = child("Sensor", {0, -20, 0}, cart);
        box(sensor, {3, 3, 3}).setIsTrigger(true);
        body(cart).setIsKinematic(true);
        volumes.insert(volumes.end(), {&still, &moved, &blast, &sensor});
    }
    world_.runFrame(0.02);
    for (SceneObject* o : volumes)
        if (o->name() == "Moved") o->transform().setPosition({0, 0, 0});
    run(0.2);
    EXPECT_EQ(physics().stats().pairs, 0);
    EXPECT_EQ(physics().stats().manifolds, 0);
    EXPECT_EQ(physics().stats().unheardTriggers, 4 * kEach);

    // A body that listens hears every one of them.
    SceneObject& ball = object("Ball", {-8, 0, 0});
    ball.addComponent<SphereCollider>().setRadius(0.25f);
    body(ball, false).setVelocity({10, 0, 0});
    auto& ballHeard = ball.addComponent<PhysicsEventRecorder>();
    run(1.6);
    const auto count = [&ballHeard](const std::string& kind) {
        return std::count_if(ballHeard.entries.begin(), ballHeard.entries.end(),
                             [&kind](const PhysicsEventRecorder::Entry& e) { return e.kind == kind; });
    };
    EXPECT_EQ(count("entry"), 4 * kEach);
    EXPECT_EQ(count("exit"), 4 * kEach);

    // A quiet body resting inside them pairs with none.
    SceneObject& quiet = object("Quiet", {0, 0, 0});
    quiet.addComponent<SphereCollider>().setRadius(0.25f);
    RigidBody& quietBody = body(quiet, false);
    run(0.2);
    EXPECT_EQ(physics().stats().pairs, 0);
    EXPECT_EQ(physics().stats().manifolds, 0);
    // A volume that starts to listen pairs with what it overlaps (the body and the moving volumes), takes
    // them as inside already, and hears the body leave.
    auto& late = volumes.front()->addComponent<PhysicsEventRecorder>();
    run(0.1);
    EXPECT_EQ(physics().stats().pairs, 3 * kEach + 1);
    EXPECT_EQ(physics().stats().unheardTriggers, 4 * kEach - 1);
    quietBody.setVelocity({10, 0, 0});
    run(1);
    EXPECT_EQ(late.kinds(), (std::vector<std::string>{"exit:Quiet"}));
}

// Trigger volumes nobody hears are kept apart: they meet only colliders that hear triggers, wherever either
// of them appears or moves, and many of them in one spot go into a tree that stays shallow.
TEST_F(PhysicsTest, VolumesNobodyHearsMeetListenersWhereverEitherAppearsOrMoves) {
    ground();
    SceneObject& crate = object("Crate", {0, 0.5f, 0});
    box(crate);
    RigidBody& crateBody = body(crate);
    auto& heard = crate.addComponent<PhysicsEventRecorder>();
    run(3);
    ASSERT_TRUE(crateBody.isSleeping());
    heard.entries.clear();

    // One switched on around the sleeper; a kinematic one that jumps onto it and away again.
    SceneObject& field = object("Field", {0, 1, 0});
    box(field, {4, 4, 4}).setIsTrigger(true);
    SceneObject& blast = object("Blast", {30, 1, 0});
    blast.addComponent<SphereCollider>().setIsTrigger(true);
    blast.findComponent<SphereCollider>()->setRadius(2);
    body(blast).setIsKinematic(true);
    run(0.1);
    blast.transform().setPosition({0, 1, 0});
    run(0.1);
    blast.transform().setPosition({30, 1, 0});
    run(0.1);
    EXPECT_EQ(heard.kinds(), (std::vector<std::string>{"entry:Field", "entry:Blast", "exit:Blast"}));

    // A thousand in one spot: a tree that made a chain of them would be a thousand deep (log2 is about 10).
    std::vector<Ref<SceneObject>> pile;
    for (int i = 0; i < 1000; ++i) {
        SceneObject& scorch = object("Scorch", {0, 50, 0});
        scorch.addComponent<SphereCollider>().setIsTrigger(true);
        pile.emplace_back(&scorch);
    }
    run(0.02);
    EXPECT_EQ(physics().stats().unheardTriggers, 1002);
    EXPECT_LE(physics().stats().unheardTreeDepth, 24);
    for (std::size_t i = 0; i < pile.size(); i += 2)
        world_.destroy(*pile[i]);
    run(0.02);
    EXPECT_EQ(physics().stats().unheardTriggers, 502);
    EXPECT_LE(physics().stats().unheardTreeDepth, 24);
}

// Fast bodies about to hit the ground hold a predictive manifold each; past Bullet's pool of 1,024 they
// come from the general allocator, and the world must release them when it goes (the asan build's leak
// check sees any that are left).
TEST_F(PhysicsTest, PredictiveManifoldsPastThePoolAreReleasedWithTheWorld) {
    ground();
    for (int i = 0; i < 1100; ++i) {
        SceneObject& shot = object("Shot", {float(i % 40) - 20, 1, float(i / 40) - 15});
        box(shot, {0.2f, 0.2f, 0.2f});
        body(shot).setVelocity({0, -100, 0});
    }
    world_.runFrame(0.02);
    EXPECT_GT(physics().stats().manifolds, 1024);
}

} // namespace
} // namespace host
