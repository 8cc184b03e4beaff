// The object model: activation and its handlers, and deferred destruction.

#include "host_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace host::testing {
namespace {

using Trace = std::vector<std::string>;

/// A Tracer that switches an object off (its own, or `target`) from its onActivate.
class Deactivator : public Tracer {
  public:
    // When unset, the component switches off the object it sits on.
    Ref<SceneObject> target;

    // The base handler runs first so that "activate" is in the trace before the "deactivate" that
    // setActive(false) causes. The switch happens while the load or the parent is still activating
    // objects, which is the situation these tests need.
    void onActivate() override {
        Tracer::onActivate();
        SceneObject* o = target.get() ? target.get() : &object();
        o->setActive(false);
    }
    static void describe(ClassBuilder& c) {
        // Brings in the fields of Tracer. Without this call the scenes below could not give a
        // Deactivator a "label".
        Tracer::describe(c);
        c.field<&Deactivator::target>("target");
    }
};
HOST_COMPONENT(Deactivator)

/// Switches `target` on, or destroys it, in its first onFrame, and writes what it then sees.
class Switcher : public Tracer {
  public:
    Ref<SceneObject> target;
    // Chooses between the two jobs: false switches the target on, true destroys it.
    bool destroy = false;

    void onFrame() override {
        // Read before the base call, which counts the frame; read afterwards, it would never be 0
        // and the target would never be touched.
        const bool first = frames == 0;
        Tracer::onFrame();
        // Tests clear the target to keep the Killer of kVictims from acting.
        if (!first || !target.isSet()) return;
        if (!destroy) {
            target->setActive(true);
            return;
        }
        // Saved while the reference still works. Once destroy() has run, the target reads as empty
        // and its path could not be asked for.
        const std::string path = target->path();
        world().destroy(*target);
        // Both lookups are made in the same frame as the destruction, so the note shows that the
        // object is hidden at once, before its handlers run.
        note(std::string("ref ") + (target.get() ? "set" : "empty") + ", find " +
             (world().find(path) ? "hits" : "misses"));
    }
    static void describe(ClassBuilder& c) {
        Tracer::describe(c);
        c.field<&Switcher::target>("target");
        c.field<&Switcher::destroy>("destroy");
    }
};
HOST_COMPONENT(Switcher)

class SceneTest : public HostFixture {
  protected:
    /// No component may be active on an object that is not, nor inactive on one that is.
    void expectConsistent() const {
        // Checks every component against its two conditions: its own enabled flag and the object
        // being active in the hierarchy.
        world.forEachObject([](SceneObject& o) {
            for (const auto& c : o.components())
                EXPECT_EQ(c->isActiveAndEnabled(), c->enabled() && o.activeInHierarchy())
                    << o.path() << " " << c->classInfo().name;
        });
    }
    // Returns what was written since the last call and empties the journal, so each expectation
    // covers just the steps between two calls. A call whose result is dropped clears the past.
    Trace take() {
        Trace t = seen();
        journal().clear();
        return t;
    }
};

// A: two components, children B (with child C) and D; E a second root.
constexpr const char* kTree = R"({"name": "Tree", "objects": [
  {"name": "A", "components": [{"type": "Tracer", "label": "A1"}, {"type": "Tracer", "label": "A2"}],
   "children": [
     {"name": "B", "components": [{"type": "Tracer"}], "children": [
       {"name": "C", "components": [{"type": "Tracer"}]}]},
     {"name": "D", "components": [{"type": "Tracer"}]}]},
  {"name": "E", "components": [{"type": "Tracer"}]}]})";

// Creation and activation go together for each component, parents before children. Starting is
// held back until the first frame, where all six start before the first onFrame.
TEST_F(SceneTest, LoadCreatesAndActivatesInSceneOrderThenStartsBeforeFirstFrame) {
    ASSERT_TRUE(load(kTree));
    EXPECT_EQ(take(), (Trace{"A1.create", "A1.activate", "A2.create", "A2.activate", "B.create", "B.activate",
                             "C.create", "C.activate", "D.create", "D.activate", "E.create", "E.activate"}));
    runFrames(1);
    EXPECT_EQ(take(), (Trace{"A1.start", "A2.start", "B.start", "C.start", "D.start", "E.start", "A1.frame",
                             "A2.frame", "B.frame", "C.frame", "D.frame", "E.frame"}));
    runFrames(2);
    // A Tracer writes its frame only the first time, so later frames leave no trace and are
    // checked through the counter: 1 + 2 = 3.
    EXPECT_EQ(take(), Trace{});
    EXPECT_EQ(component<Tracer>("/A/B/C").frames, 3);
}

TEST_F(SceneTest, DeactivatingAParentDeactivatesItsDescendantsAndReactivatingCreatesNothingNew) {
    ASSERT_TRUE(load(kTree));
    runFrames(1);
    take();

    object("/A").setActive(false);
    EXPECT_EQ(take(),
              (Trace{"A1.deactivate", "A2.deactivate", "B.deactivate", "C.deactivate", "D.deactivate"}));
    // Only the parent's own flag changes. The child keeps its flag, which is what lets it come
    // back when the parent does.
    EXPECT_TRUE(object("/A/B").activeSelf());
    EXPECT_FALSE(object("/A/B").activeInHierarchy());
    EXPECT_TRUE(object("/E").activeInHierarchy());
    expectConsistent();
    runFrames(2);
    // C stays at its 1 frame from before, while E, outside the switched-off tree, reaches 1 + 2 =
    // 3.
    EXPECT_EQ(component<Tracer>("/A/B/C").frames, 1);
    EXPECT_EQ(component<Tracer>("/E").frames, 3);

    object("/A").setActive(true);
    runFrames(1);
    // No "create" and no "start" here: both belong to a component's first time and are not
    // repeated.
    EXPECT_EQ(take(), (Trace{"A1.activate", "A2.activate", "B.activate", "C.activate", "D.activate"}));
    EXPECT_EQ(component<Tracer>("/A/B/C").frames, 2);
    expectConsistent();
}

TEST_F(SceneTest, AChildSwitchedOffItselfStaysInactiveWhenItsParentActivates) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "P", "active": false, "components": [{"type": "Tracer"}], "children": [
        {"name": "Q", "active": false, "components": [{"type": "Tracer"}]},
        {"name": "R", "components": [{"type": "Tracer"}]}]}]})"));
    runFrames(1);
    EXPECT_EQ(take(), Trace{}) << "inactive objects are not even created";

    object("/P").setActive(true);
    // Q is passed over because its own flag is off, while its sibling R comes on with the parent.
    EXPECT_EQ(take(), (Trace{"P.create", "P.activate", "R.create", "R.activate"}));
    EXPECT_FALSE(object("/P/Q").activeInHierarchy());
    expectConsistent();

    object("/P/Q").setActive(true);
    runFrames(1);
    // Two orders show here. Starts follow the order of activation, P, R and then Q, which was
    // switched on last. Frames follow the scene, P, Q, R.
    EXPECT_EQ(take(), (Trace{"Q.create", "Q.activate", "P.start", "R.start", "Q.start", "P.frame", "Q.frame",
                             "R.frame"}));
}

TEST_F(SceneTest, AnObjectActivatedDuringTheFrameStartsOnceBeforeItsFirstFrame) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "Switch", "components": [{"type": "Switcher", "target": {"ref": "/Hidden"}}]},
      {"name": "Hidden", "active": false, "components": [{"type": "Tracer"}]}]})"));
    take();
    runFrames(1);
    // Hidden comes after Switch in the scene, yet it gets neither start nor frame in the frame
    // that switched it on. Both wait for the next one.
    EXPECT_EQ(take(), (Trace{"Switch.start", "Switch.frame", "Hidden.create", "Hidden.activate"}));
    runFrames(1);
    EXPECT_EQ(take(), (Trace{"Hidden.start", "Hidden.frame"}));

    // Off and on again with no frame between: both handlers still run, at once.
    object("/Hidden").setActive(false);
    object("/Hidden").setActive(true);
    runFrames(2);
    EXPECT_EQ(take(), (Trace{"Hidden.deactivate", "Hidden.activate"})) << "onStart runs once";
    // One frame before the toggle and two after it make 3.
    EXPECT_EQ(component<Tracer>("/Hidden").frames, 3);
}

TEST_F(SceneTest, ADisabledComponentIsCreatedButGetsNoOtherHandlerUntilEnabled) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "O", "components": [{"type": "Tracer", "enabled": false}, {"type": "Tracer", "label": "On"}]}]})"));
    runFrames(2);
    EXPECT_EQ(take(), (Trace{"O.create", "On.create", "On.activate", "On.start", "On.frame"}));
    // Finds the first Tracer, which is the disabled one, so being disabled does not hide a
    // component from the search.
    Tracer& off = *object("/O").findComponent<Tracer>();
    EXPECT_FALSE(off.isActiveAndEnabled());
    EXPECT_EQ(off.frames, 0);

    off.setEnabled(true);
    // Activation follows at once and without a second "create". The start waits for the next
    // frame.
    EXPECT_EQ(take(), Trace{"O.activate"});
    runFrames(2);
    EXPECT_EQ(take(), (Trace{"O.start", "O.frame"}));
    off.setEnabled(false);
    runFrames(2);
    EXPECT_EQ(take(), Trace{"O.deactivate"});
    // The two frames after disabling are not counted.
    EXPECT_EQ(off.frames, 2);
    EXPECT_TRUE(object("/O").activeInHierarchy());
    expectConsistent();
}

// A handler that switches off its own object, or an ancestor, while activation is still spreading.
struct MidPropagationCase {
    const char* name;
    const char* scene;
    // Everything from the load to the end of the second frame, since the journal is read once
    // after both.
    Trace trace;
    std::vector<std::string> switchedOff; // objects whose own flag ends off
    friend void PrintTo(const MidPropagationCase& c, std::ostream* os) { *os << c.name; }
};

class HandlerDeactivatesDuringActivation : public SceneTest,
                                           public ::testing::WithParamInterface<MidPropagationCase> {};

TEST_P(HandlerDeactivatesDuringActivation, NothingStaysActiveUnderTheSwitchedOffObject) {
    const MidPropagationCase& c = GetParam();
    ASSERT_TRUE(load(c.scene));
    // Checked before a frame runs as well, so a component left active by the load itself cannot be
    // hidden by later work.
    expectConsistent();
    runFrames(2);
    EXPECT_EQ(take(), c.trace);
    for (const std::string& path : c.switchedOff)
        EXPECT_FALSE(object(path).activeSelf()) << path;
    expectConsistent();
}

// In the first case P1 switches off its object before P2 and C are reached, so those two are never
// even created. In the second, C switches off its parent: P and C are deactivated, G and D are
// never created, and the separate root Next goes on as usual.
INSTANTIATE_TEST_SUITE_P(Scene, HandlerDeactivatesDuringActivation,
                         ::testing::Values(MidPropagationCase{"OwnObjectFromItsFirstComponent",
                                                              R"({"name": "S", "objects": [
              {"name": "P", "components": [{"type": "Deactivator", "label": "P1"}, {"type": "Tracer", "label": "P2"}],
               "children": [{"name": "C", "components": [{"type": "Tracer"}]}]}]})",
                                                              {"P1.create", "P1.activate", "P1.deactivate"},
                                                              {"/P"}},
                                           MidPropagationCase{"ParentFromAChild",
                                                              R"({"name": "S", "objects": [
              {"name": "P", "components": [{"type": "Tracer"}], "children": [
                {"name": "C", "components": [{"type": "Deactivator", "target": {"ref": ".."}}],
                 "children": [{"name": "G", "components": [{"type": "Tracer"}]}]},
                {"name": "D", "components": [{"type": "Tracer"}]}]},
              {"name": "Next", "components": [{"type": "Tracer"}]}]})",
                                                              {"P.create", "P.activate", "C.create",
                                                               "C.activate", "P.deactivate", "C.deactivate",
                                                               "Next.create", "Next.activate", "Next.start",
                                                               "Next.frame"},
                                                              {"/P"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- destruction ---------------------------------------------------------------------------------------

constexpr const char* kVictims = R"({"name": "S", "objects": [
  {"name": "Killer", "components": [{"type": "Switcher", "destroy": true, "target": {"ref": "/Victim"}}]},
  {"name": "Victim", "components": [{"type": "Tracer"}, {"type": "Tracer", "label": "V2"}],
   "children": [{"name": "Child", "components": [{"type": "Tracer"}]}]},
  {"name": "After", "components": [{"type": "Tracer"}]}]})";

TEST_F(SceneTest, ADestroyedObjectReadsDestroyedAtOnceAndItsHandlersRunAtTheEndOfTheFrame) {
    ASSERT_TRUE(load(kVictims));
    take();
    SceneObject& victim = object("/Victim");
    // Taken while the objects live, to show that references held elsewhere are emptied too, also
    // the one to a child that nobody destroyed directly.
    const Ref<SceneObject> victimRef(&victim);
    const Ref<SceneObject> childRef(&object("/Victim/Child"));

    runFrames(1);
    // Killer destroys Victim in its first frame: Victim has started but gets no frame.
    EXPECT_EQ(take(),
              (Trace{"Killer.start", "Victim.start", "V2.start", "Child.start", "After.start", "Killer.frame",
                     "ref empty, find misses", "After.frame", "Victim.deactivate", "V2.deactivate",
                     "Child.deactivate", "Victim.destroy", "V2.destroy", "Child.destroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);
    // Killer and After remain of the three roots.
    EXPECT_EQ(world.roots().size(), 2u);
    EXPECT_EQ(world.find("/After")->name(), "After");
}

TEST_F(SceneTest, DestroyingFromOutsideAFrameRunsNoHandlerUntilTheFrameEnds) {
    ASSERT_TRUE(load(kVictims));
    // With no target, Switcher::onFrame() returns before it destroys anything.
    object("/Killer").findComponent<Switcher>()->target = nullptr; // only the test destroys here
    runFrames(1);
    take();

    SceneObject& victim = object("/Victim");
    world.destroy(victim);
    EXPECT_TRUE(victim.destroyed());
    // The mark reaches the children at once, although the tree itself stays readable through the
    // transform until the frame ends.
    EXPECT_TRUE(victim.transform().child(0).destroyed());
    EXPECT_EQ(world.find("/Victim"), nullptr);
    EXPECT_EQ(world.find("/Victim/Child"), nullptr);
    EXPECT_EQ(victim.findComponent<Tracer>(), nullptr);
    // Lookups already miss the object, but no handler has run yet.
    EXPECT_EQ(take(), Trace{});
    world.destroy(victim); // a second time is nothing more

    runFrames(1);
    // One set of handlers in spite of two calls. All the deactivations come before the first
    // destroy, and parents come before children.
    EXPECT_EQ(take(), (Trace{"Victim.deactivate", "V2.deactivate", "Child.deactivate", "Victim.destroy",
                             "V2.destroy", "Child.destroy"}));
}

TEST_F(SceneTest, AnObjectThatNeverActivatedIsDestroyedWithoutHandlers) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "Off", "active": false, "components": [{"type": "Tracer"}]}]})"));
    world.destroy(object("/Off"));
    runFrames(1);
    // The component was never created, so there is nothing to deactivate or destroy; the object
    // still leaves the root list.
    EXPECT_EQ(take(), Trace{});
    EXPECT_TRUE(world.roots().empty());
}

TEST_F(SceneTest, DestroyingOneComponentLeavesTheObjectAndItsOtherComponents) {
    ASSERT_TRUE(load(kVictims));
    object("/Killer").findComponent<Switcher>()->target = nullptr;
    runFrames(1);
    take();
    SceneObject& victim = object("/Victim");
    auto* first = victim.findComponent<Tracer>();
    const Ref<Tracer> firstRef(first);

    world.destroy(*first);
    EXPECT_FALSE(firstRef);
    // The search skips the destroyed component at once and gives the second one, although the
    // first is removed only when the frame ends.
    ASSERT_NE(victim.findComponent<Tracer>(), nullptr);
    EXPECT_EQ(victim.findComponent<Tracer>()->label, "V2");
    runFrames(1);
    EXPECT_EQ(take(), (Trace{"Victim.deactivate", "Victim.destroy"}));
    EXPECT_EQ(victim.components().size(), 1u);
    EXPECT_FALSE(victim.destroyed());
    runFrames(1);
    // V2 misses no frame through its neighbour's removal: three single frames have run, before,
    // during and after it.
    EXPECT_EQ(victim.findComponent<Tracer>()->frames, 3);
}

TEST_F(SceneTest, AComponentAndItsObjectDestroyedInOneFrameEachGetTheirHandlersOnce) {
    ASSERT_TRUE(load(kVictims));
    object("/Killer").findComponent<Switcher>()->target = nullptr;
    runFrames(1);
    take();
    SceneObject& victim = object("/Victim");
    world.destroy(*victim.findComponent<Tracer>());
    world.destroy(victim);
    runFrames(1);
    // The requests are served in the order they were made. The component's two handlers run first,
    // then those of the rest of the object, without a second pair for the component.
    EXPECT_EQ(take(), (Trace{"Victim.deactivate", "Victim.destroy", "V2.deactivate", "Child.deactivate",
                             "V2.destroy", "Child.destroy"}));
}

struct DelayCase {
    const char* name;
    float timeScale;
    int framesAlive; // frames at 1/60 s that it survives; -1: never destroyed
    friend void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }
};

class DestroyWithDelay : public SceneTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DestroyWithDelay, GoesWhenTheDelayOfGameTimeHasPassed) {
    const DelayCase& c = GetParam();
    ASSERT_TRUE(load(R"({"name": "S", "objects": [{"name": "Fuse", "components": [{"type": "Tracer"}]}]})"));
    world.time().setTimeScale(c.timeScale);
    world.destroy(object("/Fuse"), 0.5);
    // The frozen case has no end to wait for, so 300 frames stand in for "never".
    const int alive = c.framesAlive < 0 ? 300 : c.framesAlive;
    // Stops one frame short so that the next lines pin the exact frame. At normal speed 30 frames
    // of 1/60 s make the 0.5 s delay; at half speed each frame counts 1/120 s, so 60 are needed.
    runFrames(alive - 1);
    EXPECT_NE(world.find("/Fuse"), nullptr);
    runFrames(1);
    // Compares two truth values: the object must be gone if a frame count was given and still
    // there if the count is -1.
    EXPECT_EQ(world.find("/Fuse") == nullptr, c.framesAlive >= 0);
}

INSTANTIATE_TEST_SUITE_P(Scene, DestroyWithDelay,
                         ::testing::Values(DelayCase{"NormalSpeed", 1, 30}, DelayCase{"HalfSpeed", 0.5f, 60},
                                           DelayCase{"Frozen", 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneTest, ADelayedDestructionOfAnObjectAlreadyGoneIsIgnored) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [{"name": "Fuse", "components": [{"type": "Tracer"}]}]})"));
    world.destroy(object("/Fuse"), 0.1);
    world.destroy(object("/Fuse"));
    runFrames(1);
    take();
    // Twenty frames are a third of a second, well past the 0.1 s delay, so the request comes due
    // while its object no longer exists.
    runFrames(20);
    EXPECT_EQ(take(), Trace{});
}

// A component class that was never registered.
// Paths number same-named siblings ("X[2]"); the numbers are kept between uses, so every way a sibling
// list changes must show in the next path.
TEST_F(SceneTest, PathsNumberSameNamedSiblingsThroughAppendsRemovalsMovesAndRenames) {
    std::vector<SceneObject*> x;
    for (const char* name : {"X", "X", "Y", "X", "X", "X"})
        x.push_back(&world.createObject(name));
    SceneObject& parent = world.createObject("P");
    // Captures the list by reference, so it follows the later changes to x.
    const auto paths = [&x] {
        std::vector<std::string> out;
        for (const SceneObject* o : x)
            out.push_back(o->path());
        return out;
    };
    // The opposite direction: looking up each object's path must lead back to that very object,
    // also where names repeat.
    const auto roundTrips = [this] {
        world.forEachObject([this](SceneObject& o) { EXPECT_EQ(world.find(o.path()), &o) << o.path(); });
    };
    // The first of a name has no number and the second is [1]. Y has a different name, so it does
    // not use up a number.
    EXPECT_EQ(paths(), (std::vector<std::string>{"/X", "/X[1]", "/Y", "/X[2]", "/X[3]", "/X[4]"}));

    x.push_back(&world.createObject("X"));
    EXPECT_EQ(x.back()->path(), "/X[5]");

    // Three leave in one frame and three come after them: the rest keep their order.
    for (int i : {0, 3, 5})
        world.destroy(*x[std::size_t(i)]);
    runFrames(1);
    // Keeps the four survivors. The pointers to the destroyed objects must go, because paths()
    // reads every entry.
    x = {x[1], x[2], x[4], x[6]};
    // The root list had eight entries, lost three and now gets three back. Its length is the same
    // as before, so length alone cannot show that the numbers are out of date.
    for (int i = 0; i < 3; ++i)
        world.createObject("Z");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/X", "/Y", "/X[1]", "/X[2]"}));

    x[2]->transform().setParent(&parent);
    world.createObject("X", &parent);
    // The move changes both lists: the moved X becomes the first under P, and the last root X
    // drops from [2] to [1].
    EXPECT_EQ(paths(), (std::vector<std::string>{"/X", "/Y", "/P/X", "/X[1]"}));

    x[1]->setName("X");
    // The renamed object counts by its place among its siblings, not by when it got the name, so
    // it takes [1] and pushes the last one to [2].
    EXPECT_EQ(paths(), (std::vector<std::string>{"/X", "/X[1]", "/P/X", "/X[2]"}));
    roundTrips();
}

// Three levels with uneven scales, one of them negative, and rotations at each level, so that
// combining the steps in another order would give different numbers.
TEST_F(SceneTest, APoseFromOneWalkIsThePositionRotationAndScaleAsReadOneByOne) {
    SceneObject& root = world.createObject("Root");
    root.transform().setLocalPosition({1, 2, 3});
    root.transform().setLocalRotation(Quaternion::fromEuler(10, 20, 30));
    root.transform().setLocalScale({2, 0.5f, -1});
    SceneObject& middle = world.createObject("Middle", &root);
    middle.transform().setLocalPosition({-0.5f, 4, 0.25f});
    middle.transform().setLocalRotation(Quaternion::fromEuler(-40, 5, 70));
    middle.transform().setLocalScale({0.3f, 3, 1.5f});
    SceneObject& leaf = world.createObject("Leaf", &middle);
    leaf.transform().setLocalPosition({0.7f, -0.2f, 1.1f});
    leaf.transform().setLocalRotation(Quaternion::fromEuler(15, -60, 0));
    for (const SceneObject* o : {&root, &middle, &leaf}) {
        SCOPED_TRACE(o->name());
        const Transform& t = o->transform();
        const Transform::Pose pose = t.pose();
        // The same operations in the same order: equal to the last bit.
        EXPECT_EQ(pose.position, t.position());
        EXPECT_EQ(pose.scale, t.lossyScale());
        // Compared by component: the negated quaternion stands for the same rotation but would not
        // pass.
        const Quaternion q = t.rotation();
        EXPECT_TRUE(pose.rotation.x == q.x && pose.rotation.y == q.y && pose.rotation.z == q.z &&
                    pose.rotation.w == q.w);
    }
}

class Unregistered : public Component {};

// Checked in every build: the alternative is a null class description.
TEST_F(SceneTest, AComponentClassWithoutRegistrationStopsTheProgramNamingTheClass) {
    ::testing::FLAGS_gtest_death_test_style = "fast"; // forked: the child leaves no scratch folder of its own
    SceneObject& o = world.createObject("O");
    // The statement runs in a child process, so this one goes on and its world gets no component.
    // The pattern allows text in front of the class name, such as its namespace.
    EXPECT_DEATH(o.addComponent<Unregistered>(),
                 "component class .*Unregistered is not registered: add HOST_COMPONENT\\(.*Unregistered\\)");
    // Asking for the description directly stops in the same way, without an object involved.
    EXPECT_DEATH((void)classOf<Unregistered>(), "Unregistered is not registered");
}

} // namespace
} // namespace host::testing
