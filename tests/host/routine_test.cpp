// Delayed routines and deferred calls by name, both counted in scaled game time.

#include "host_fixture.h"

#include "host/scene/world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace host::testing {
namespace {

using Trace = std::vector<std::string>;

/// Lives in a routine's frame; says when the frame is destroyed.
struct FrameGuard {
    explicit FrameGuard(std::string n) : name(std::move(n)) {}
    // Not copyable, so one guard leaves exactly one note. The note comes both when a routine
    // finishes and when its suspended frame is destroyed; a missing final note of the routine
    // tells the two apart.
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
    ~FrameGuard() { note(name + " frame destroyed"); }
    std::string name;
};

// Has one member for each way the scheduler can run something, and nearly all report through
// note(), so a test can compare the whole order of events as a Trace.
class Runner : public Component {
  public:
    int ticks = 0;
    int stopAfter = 0; // SelfCancel cancels its own name once it has ticked this often

    Routine Steps() {
        note("steps 0");
        co_await wait(0.5);
        note("steps 1");
        co_await wait(0.5);
        note("steps 2");
    }
    Routine Guarded() {
        FrameGuard guard{"guarded"};
        note("guarded start");
        // Ten seconds are 600 frames, long enough for a test to end the routine while it waits.
        co_await wait(10);
        note("guarded end");
    }
    Routine SwitchOff() {
        FrameGuard guard{"switch off"};
        // The routine is still running when its object goes inactive, so its frame can only be
        // given up at the co_await that follows.
        object().setActive(false);
        co_await wait(0.1);
        note("switch off resumed");
    }
    Routine SelfDestruct() {
        FrameGuard guard{"self destruct"};
        world().destroy(object());
        co_await wait(0.1);
        note("self destruct resumed");
    }
    Routine Countdown() {
        for (int i = 3; i > 0; --i) {
            note("countdown " + std::to_string(i));
            co_await wait(0.1);
        }
        note("liftoff");
    }
    // The text is taken by value, so it is copied into the coroutine's frame. A reference could
    // dangle by the time the wait ends.
    Routine After(double seconds, std::string text) {
        co_await wait(seconds);
        note(text);
    }
    Routine Announce(std::string text) {
        co_await wait(0.1);
        note(text);
    }
    void Ping() { note(object().name() + " ping"); }
    void Pong() { note(object().name() + " pong"); }
    void Tick() { ++ticks; }
    // Deliberately absent from describe(), for the test that calls an unregistered operation.
    void Unlisted() {}
    void SelfCancel() {
        // Cancels the repeating call while that very call is running. With stopAfter left at 0 the
        // comparison never holds here, since the first tick already counts 1.
        if (++ticks == stopAfter) cancelCalls<&Runner::SelfCancel>();
    }

    // Names given to routine() can be started by name, while those given to operation() serve
    // deferred calls and invoke. Countdown and Announce return a Routine but are registered as
    // operations, which is what lets a deferred call start one. SwitchOff, SelfDestruct and After
    // are left out and are called directly.
    static void describe(ClassBuilder& c) {
        c.field<&Runner::stopAfter>("stopAfter");
        c.privateField<&Runner::ticks>("ticks");
        c.routine<&Runner::Steps>("Steps");
        c.routine<&Runner::Guarded>("Guarded");
        c.operation<&Runner::Countdown>("Countdown");
        c.operation<&Runner::Announce>("Announce");
        c.operation<&Runner::Ping>("Ping");
        c.operation<&Runner::Pong>("Pong");
        c.operation<&Runner::Tick>("Tick");
        c.operation<&Runner::SelfCancel>("SelfCancel");
    }
};
HOST_COMPONENT(Runner)

class RoutineTest : public HostFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(load(R"({"name": "S", "objects": [
          {"name": "R", "components": [{"type": "Runner"}]},
          {"name": "Other", "components": [{"type": "Runner"}]}]})"));
        // Borrowed pointers into the loaded world; they are of no use once a test has destroyed
        // the object and run frames.
        runner = &component<Runner>("/R");
        other = &component<Runner>("/Other");
    }
    Runner* runner = nullptr;
    Runner* other = nullptr;
};

TEST_F(RoutineTest, ARoutineRunsAtOnceUpToItsFirstWaitThenResumesOnItsDeadlines) {
    runner->startRoutine(runner->Steps());
    EXPECT_EQ(seen(), Trace{"steps 0"});
    EXPECT_EQ(host.world().scheduler().liveRoutines(), 1u);
    // At 1/60 s a frame, 0.5 s takes 30 frames: nothing may happen after 29, and the next one
    // resumes the routine. The second wait ends another 30 frames on.
    runFrames(29);
    EXPECT_EQ(seen(), Trace{"steps 0"});
    runFrames(1);
    EXPECT_EQ(seen(), (Trace{"steps 0", "steps 1"}));
    runFrames(30);
    EXPECT_EQ(seen(), (Trace{"steps 0", "steps 1", "steps 2"}));
    EXPECT_EQ(host.world().scheduler().liveRoutines(), 0u);
}

struct ScaleCase {
    const char* name;
    float timeScale;
    // The wait divided by the scaled frame: 0.5 s at double speed is 0.5 / (2/60) = 15 frames, and
    // at half speed 60.
    int framesToWait; // frames at 1/60 s until wait(0.5) ends; -1: never
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }
};

class WaitUnderTimeScale : public RoutineTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WaitUnderTimeScale, WaitsCountScaledGameTime) {
    const ScaleCase& c = GetParam();
    world.time().setTimeScale(c.timeScale);
    runner->startRoutine(runner->Steps());
    // Has the same deadline as the routine's first wait but is asked for later, and the trace
    // expects it second.
    runner->callLater<&Runner::Ping>(0.5);
    if (c.framesToWait < 0) {
        // Ten real seconds at scale 0 add no game time. The full 30 frames are therefore still to
        // come once the scale is back to 1.
        runFrames(600);
        EXPECT_EQ(seen(), Trace{"steps 0"});
        world.time().setTimeScale(1);
        runFrames(30);
    } else {
        runFrames(c.framesToWait - 1);
        EXPECT_EQ(seen(), Trace{"steps 0"});
        runFrames(1);
    }
    EXPECT_EQ(seen(), (Trace{"steps 0", "steps 1", "R ping"}));
}

INSTANTIATE_TEST_SUITE_P(Routine, WaitUnderTimeScale,
                         ::testing::Values(ScaleCase{"Normal", 1, 30}, ScaleCase{"Double", 2, 15},
                                           ScaleCase{"Half", 0.5f, 60}, ScaleCase{"Frozen", 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, RoutinesAndCallsDueInOneFrameRunInDeadlineOrder) {
    runner->startRoutine(runner->After(0.3, "late"));
    runner->callLater<&Runner::Ping>(0.25);
    other->startRoutine(other->After(0.2, "early"));
    // A single long frame passes all three deadlines. They were set up in the order 0.3, 0.25,
    // 0.2, so running them in order of request would give the reverse of the expected trace.
    host.world().runFrame(0.3);
    EXPECT_EQ(seen(), (Trace{"early", "R ping", "late"}));
}

// What ends a routine that is waiting: its frame is destroyed and it never resumes.
struct EndCase {
    const char* name;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    void (*end)(WorldApi&, SceneObject&);
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class RoutineEndedBy : public RoutineTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RoutineEndedBy, TheWaitingRoutineIsDestroyedAndNeverResumes) {
    runner->startRoutine(runner->Guarded());
    GetParam().end(world, object("/R"));
    runFrames(1);
    EXPECT_EQ(seen(), (Trace{"guarded start", "guarded frame destroyed"}));
    EXPECT_EQ(host.world().scheduler().liveRoutines(), 0u);
    // Switching the object on again must not revive the routine. The lookup is tested because some
    // cases leave nothing to be found at this path.
    if (SceneObject* r = world.find("/R")) r->setActive(true);
    // 700 frames are more than 11 s, well past the 10 s wait, so a routine that had survived would
    // have left its final note.
    runFrames(700);
    EXPECT_EQ(seen(), (Trace{"guarded start", "guarded frame destroyed"}));
}

INSTANTIATE_TEST_SUITE_P(
    Routine, RoutineEndedBy,
    ::testing::Values(
        EndCase{"Deactivation", [](WorldApi&, SceneObject& o) { o.setActive(false); }},
        EndCase{"ParentDeactivation",
                [](WorldApi& w, SceneObject& o) {
                    // The object's own switch stays on here; it becomes inactive only through its
                    // new parent.
                    SceneObject& parent = w.createObject("Parent");
                    o.transform().setParent(&parent);
                    parent.setActive(false);
                }},
        EndCase{"Destruction", [](WorldApi& w, SceneObject& o) { w.destroy(o); }},
        EndCase{"StopAll", [](WorldApi&, SceneObject& o) { o.findComponent<Runner>()->stopAllRoutines(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, ARoutineThatSwitchesOffOrDestroysItsOwnObjectEndsAtItsNextWait) {
    runner->startRoutine(runner->SwitchOff());
    other->startRoutine(other->SelfDestruct());
    // Both routines are over before a single frame has run: each stops at its first wait inside
    // startRoutine, and neither writes its "resumed" note.
    EXPECT_EQ(seen(), (Trace{"switch off frame destroyed", "self destruct frame destroyed"}));
    runFrames(30);
    EXPECT_EQ(seen(), (Trace{"switch off frame destroyed", "self destruct frame destroyed"}));
    EXPECT_EQ(host.world().scheduler().liveRoutines(), 0u);
    EXPECT_EQ(world.find("/Other"), nullptr);
}

TEST_F(RoutineTest, RoutinesStartByName) {
    EXPECT_TRUE(runner->startRoutine("Steps"));
    EXPECT_EQ(seen(), Trace{"steps 0"});
    EXPECT_FALSE(runner->startRoutine("Nope"));
    EXPECT_EQ(logLines(), Trace{"no routine Runner.Nope on 'R'"});
    runFrames(30);
    EXPECT_EQ(seen(), (Trace{"steps 0", "steps 1"}));
}

TEST_F(RoutineTest, ARoutineDoesNotStartOnAnInactiveObject) {
    object("/R").setActive(false);
    // Returns true although nothing starts: the result says that the name was found, while the log
    // says why no routine is running.
    EXPECT_TRUE(runner->startRoutine("Guarded"));
    EXPECT_EQ(host.world().scheduler().liveRoutines(), 0u);
    EXPECT_EQ(seen(), Trace{});
    EXPECT_EQ(logLines(), Trace{"routine not started: '/R' is inactive"});
}

TEST_F(RoutineTest, AnOperationReturningARoutineCalledByNameStartsAsARoutine) {
    runner->callLater<&Runner::Countdown>(0.1);
    runFrames(5);
    EXPECT_EQ(seen(), Trace{});
    runFrames(1);
    EXPECT_EQ(seen(), Trace{"countdown 3"});
    // Three waits of 0.1 s at 6 frames each. The first 6 frames were the delay of the call itself.
    runFrames(18);
    EXPECT_EQ(seen(), (Trace{"countdown 3", "countdown 2", "countdown 1", "liftoff"}));

    journal().clear();
    world.invoke(*other, *other->classInfo().findOperation("Countdown"), Arg{});
    EXPECT_EQ(seen(), Trace{"countdown 3"});
    // Only the routine just invoked is alive, because the earlier countdown ran to its end.
    EXPECT_EQ(host.world().scheduler().liveRoutines(), 1u);
}

TEST_F(RoutineTest, ARoutineOperationKeepsItsArgumentAcrossWaits) {
    // A short string would sit inside the string object itself, so a dangling copy might still
    // look right.
    const std::string text = "a text long enough to live on the heap";
    world.invoke(*runner, *runner->classInfo().findOperation("Announce"), Arg{text});
    runFrames(6);
    EXPECT_EQ(seen(), Trace{text});
}

// ---- deferred calls ------------------------------------------------------------------------------------

TEST_F(RoutineTest, CallLaterCallsOnceWhenTheDelayHasPassed) {
    runner->callLater<&Runner::Ping>(0.25);
    EXPECT_TRUE(runner->isCallPending<&Runner::Ping>());
    // 0.25 s is 15 frames, so 14 must not be enough.
    runFrames(14);
    EXPECT_EQ(seen(), Trace{});
    runFrames(1);
    EXPECT_EQ(seen(), Trace{"R ping"});
    EXPECT_FALSE(runner->isCallPending<&Runner::Ping>());
    runFrames(120);
    EXPECT_EQ(seen(), Trace{"R ping"});
}

TEST_F(RoutineTest, CallRepeatingFiresOnEveryIntervalFromItsDelay) {
    runner->callRepeating<&Runner::Tick>(0.1, 0.1);
    runFrames(5);
    EXPECT_EQ(runner->ticks, 0);
    runFrames(1);
    EXPECT_EQ(runner->ticks, 1);
    // 63 frames in all. The calls fall at 0.1, 0.2 and so on up to 1.0, which makes 10. Stopping
    // halfway to the next one keeps rounding from deciding the count.
    runFrames(57); // t = 1.05 s
    EXPECT_EQ(runner->ticks, 10);
    EXPECT_TRUE(runner->isCallPending<&Runner::Tick>());
}

TEST_F(RoutineTest, ARepeatingCallMayCancelItselfFromInside) {
    runner->stopAfter = 3;
    // A delay of 0 is allowed. In the 2 s that follow, an interval of 0.05 s would fire about 40
    // times, so a count of 3 shows that the cancellation took effect.
    runner->callRepeating<&Runner::SelfCancel>(0, 0.05);
    runFrames(120);
    EXPECT_EQ(runner->ticks, 3);
    EXPECT_FALSE(runner->isCallPending<&Runner::SelfCancel>());
}

TEST_F(RoutineTest, CancelCallsByNameCancelsEveryCallOfThatNameOnThatComponentOnly) {
    runner->callLater<&Runner::Ping>(0.2);
    runner->callRepeating<&Runner::Ping>(0.1, 0.1);
    runner->callLater<&Runner::Pong>(0.2);
    other->callLater<&Runner::Ping>(0.2);
    // Drops both the single and the repeating Ping of this component. Its Pong and the other
    // component's Ping share the 0.2 s deadline and still come, in the order they were asked for.
    runner->cancelCalls<&Runner::Ping>();
    EXPECT_FALSE(runner->isCallPending<&Runner::Ping>());
    EXPECT_TRUE(other->isCallPending<&Runner::Ping>());
    runFrames(60);
    EXPECT_EQ(seen(), (Trace{"R pong", "Other ping"}));
}

struct DropCase {
    const char* name;
    void (*drop)(WorldApi&, Runner&);
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class CallDroppedBy : public RoutineTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(CallDroppedBy, APendingCallNeverFires) {
    runner->callLater<&Runner::Ping>(0.2);
    runner->callRepeating<&Runner::Pong>(0.1, 0.1);
    GetParam().drop(world, *runner);
    // Checked before any frame runs: the calls must leave the schedule at once, not merely be
    // skipped when due.
    EXPECT_EQ(host.world().scheduler().pendingCalls(), 0u);
    // Where the object still exists, switching it on again must not bring the dropped calls back.
    if (SceneObject* r = world.find("/R")) r->setActive(true);
    runFrames(60);
    EXPECT_EQ(seen(), Trace{});
}

INSTANTIATE_TEST_SUITE_P(
    Routine, CallDroppedBy,
    ::testing::Values(DropCase{"DestroyedComponent", [](WorldApi& w, Runner& r) { w.destroy(r); }},
                      DropCase{"DestroyedObject", [](WorldApi& w, Runner& r) { w.destroy(r.object()); }},
                      DropCase{"Deactivation", [](WorldApi&, Runner& r) { r.object().setActive(false); }},
                      DropCase{"CancelAll", [](WorldApi&, Runner& r) { r.cancelCalls(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, ACallAskedForOnADestroyedComponentIsNotScheduled) {
    // As a destruction handler elsewhere in the dying tree might ask for one.
    world.destroy(runner->object());
    // Destruction does not free the component immediately, so it can still be called before the
    // next frame. The request is dropped without being queued.
    runner->callLater<&Runner::Ping>(0.1);
    EXPECT_EQ(host.world().scheduler().pendingCalls(), 0u);
    runFrames(30);
    EXPECT_EQ(seen(), Trace{});
}

// A misspelt operation does not build; one that its class does not register stops at the first call, in
// every build, naming the class.
TEST_F(RoutineTest, CallingAnOperationItsClassDoesNotRegisterStopsTheProgram) {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    // The statement runs in a forked child, so the stop ends that child and leaves this test's
    // world as it was.
    EXPECT_DEATH(runner->callLater<&Runner::Unlisted>(0.1),
                 "an operation of Runner is called by reference but not registered");
}

// A subclass that registers its own operation under the name gets its own called, as by name.
class LoudRunner : public Runner {
  public:
    void LoudPing() { note(object().name() + " PING"); }
    static void describe(ClassBuilder& c) {
        // The base class registers first, so that the line after it can put LoudPing in the place
        // of "Ping" and keep all the other registrations.
        Runner::describe(c);
        c.operation<&LoudRunner::LoudPing>("Ping");
    }
};
HOST_COMPONENT(LoudRunner)

TEST_F(RoutineTest, ASubclassOperationOfTheSameNameIsTheOneCalled) {
    auto& loud = world.createObject("Loud").addComponent<LoudRunner>();
    // Names the base member, but the operation is looked up in the object's real class by its
    // registered name and so leads to LoudPing. isCallPending, asked with the same base member,
    // finds the call too.
    loud.callLater<&Runner::Ping>(0.1);
    EXPECT_TRUE(loud.isCallPending<&Runner::Ping>());
    runFrames(10);
    EXPECT_EQ(seen(), Trace{"Loud PING"});
}

} // namespace
} // namespace host::testing
