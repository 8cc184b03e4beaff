// Timed activation components, played through sandbox-run on the Timed scene of tests/scenarios/reactions:
// each member sits switched off on an object of its own (the scripts switch it on), and every wait is
// checked a few frames before and after its deadline, at 60 frames a second.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::fieldOf;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// Runs one script per test in a fresh sandbox session and judges the timers by what the run
// recorded on the way. The scripts mix actions, waits and probes; a dump records an object's state
// and a count how many objects a path finds. The checks run after the whole script has ended, so a
// list such as {false, true} gives the results of successive probes in script order. Waits add up
// along a script, so inserting frames anywhere shifts the later probes.
constexpr const char* kScenario = "reactions";

// Three frames either side of a deadline.
constexpr const char* kJustBefore = "frames 57\n"; // 0.95 s after the activation
// Meant to follow kJustBefore: 57 + 6 = 63 frames, or 63 / 60 = 1.05 s in total. By itself it
// waits a tenth of a second, so a test that uses it alone must supply the other frames itself.
constexpr const char* kJustAfter = "frames 6\n";   // 1.05 s

// Starts a new session per call, so no test sees another's changes to the scene. The leading frame
// lets the scene run once before the script acts. The exit code is checked with EXPECT, not
// ASSERT, because a function that returns a value can't use ASSERT; after a failed run the
// caller's checks still execute.
RunResult play(const std::string& script) {
    Session s(kScenario);
    RunResult run = s.play("frames 1\n" + script, "Timed");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

// Frames add up to 60 + 30 + 33 = 123 (2.05 s), then 207 (3.45 s) and 213 (3.55 s). The first dump
// must still show the object on: a wait left over from the first activation would have hidden it
// at 2 s. The last part activates it once more and waits 123 frames, just past a full two-second
// wait.
TEST(TimedComponents, DisableAfterTimeWaitsAnewAfterItsObjectWasSwitchedOffInBetween) {
    // Off by something else at 1 s, on again at 1.5 s: the object hides at 3.5 s, not at 2 s.
    const RunResult run = play("activate /DisableAfter\nframes 60\ndeactivate /DisableAfter\nframes 30\n"
                               "activate /DisableAfter\nframes 33\ndump /DisableAfter\n" // 2.05 s
                               "frames 84\ndump /DisableAfter\n"                         // 3.45 s
                               "frames 6\ndump /DisableAfter\n"                          // 3.55 s
                               "activate /DisableAfter\nframes 123\ndump /DisableAfter\n");
    EXPECT_EQ(run.activity("/DisableAfter"), (std::vector<bool>{true, true, false, false}))
        << "each activation hides it again";
}

// The deadline lies at 1.5 s: 87 frames are 1.45 s and 93 frames are 1.55 s. Counting tells
// removal from hiding, since a hidden object would still be found.
TEST(TimedComponents, DestroyAfterTimeRemovesItsObjectAtItsTime) {
    const RunResult run = play("activate /DestroyAfter\nframes 87\ncount /DestroyAfter\n"
                               "frames 6\ncount /DestroyAfter\n");
    EXPECT_EQ(run.counts(), (std::vector<int>{1, 0}));
}

// No activation opens this script, because the object is on from the scene's start. With the frame
// from play() the dumps fall at 56 frames (0.93 s) and 62 frames (1.03 s). After the second
// activation 120 frames pass, twice the wait, and the object must still be on.
TEST(TimedComponents, DisableFirstTimeHidesItsObjectOneSecondAfterTheFirstActivationOnly) {
    const RunResult run = play("frames 55\ndump /FirstTime\n" + std::string(kJustAfter) +
                               "dump /FirstTime\nactivate /FirstTime\nframes 120\ndump /FirstTime\n");
    EXPECT_EQ(run.activity("/FirstTime"), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(fieldOf(run.dump("/FirstTime"), "OnEnableDisableFirstTime", "oneTime"), true);
}

// The joystick has its place after the single frame that play() runs, so the script dumps it
// straight away. BareJoystick is switched on afterwards to take the path without a rectangle.
TEST(TimedComponents, DisableFirstTimePlacesTheJoystickWhenItStarts) {
    const RunResult run = play("dump /Canvas/Joystick\nactivate /Canvas/BareJoystick\nframes 1\n");
    const json joystick = run.dump("/Canvas/Joystick");
    EXPECT_EQ(fieldOf(joystick, "RectTransform", "position"), json::array({205, 205}));
    EXPECT_EQ(fieldOf(joystick, "OnEnableDisableFirstTime", "tr"), "/Canvas/Joystick#RectTransform");
    // Comparing the whole log shows two things: the bare joystick reports once, and the complete
    // one reports nothing.
    EXPECT_EQ(run.logLines(),
              std::vector<std::string>{"missing reference: OnEnableDisableFirstTime.tr on 'BareJoystick'"})
        << "a joystick without a rectangle";
}

// The first dump follows its activation without a frame, so /TargetA must be switched on during
// the activation itself. /TargetB is probed at 0.95 s and 1.05 s instead, which places its switch
// at one second.
TEST(TimedComponents, EnableObjectActsAtOnceOrAfterItsTime) {
    const RunResult run = play("activate /EnableNow\ndump /TargetA\n" // no frame in between
                               "activate /EnableLater\n" +
                               std::string(kJustBefore) + "dump /TargetB\n" + kJustAfter + "dump /TargetB\n");
    EXPECT_TRUE(run.active("/TargetA"));
    EXPECT_EQ(run.activity("/TargetB"), (std::vector<bool>{false, true}));
}

// Reading the two lists side by side gives the hand-over: before the deadline the target is off
// and /HandOver on, afterwards the reverse. The target is switched off by hand before the second
// round; otherwise it would still be on from the first and the third entry would prove nothing.
TEST(TimedComponents, EnableObjectAfterTimeHandsOverToItsObjectEveryTime) {
    const RunResult run =
        play("activate /HandOver\n" + std::string(kJustBefore) + "dump /TargetC /HandOver\n" + kJustAfter +
             "dump /TargetC /HandOver\n" +
             "deactivate /TargetC\nactivate /HandOver\nframes 63\ndump /TargetC /HandOver\n");
    EXPECT_EQ(run.activity("/TargetC"), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(run.activity("/HandOver"), (std::vector<bool>{true, false, false}));
}

// The component must survive its missing obj: one report in the log over 40 frames, and its own
// object stays on instead of being hidden as in a completed hand-over.
TEST(TimedComponents, EnableObjectAfterTimeWithoutItsObjectReportsItAndStaysOn) {
    const RunResult run = play("activate /EnableNothing\nframes 40\ndump /EnableNothing\n");
    EXPECT_EQ(run.logLines(), std::vector<std::string>{
                                  "missing reference: OnEnableEnableObjectAfterTime.obj on 'EnableNothing'"});
    EXPECT_TRUE(run.active("/EnableNothing"));
}

// The counts come in script order: no /Saucer at 0.95 s, one at 1.05 s, and by then no /Warp. The
// copy is found at the root under the name Saucer, and one sound is played for it.
TEST(TimedComponents, InstantiateObjAfterTimeWarpsACopyInBelowAndGoes) {
    const RunResult run = play("activate /Warp\n" + std::string(kJustBefore) + "count /Saucer\n" +
                               kJustAfter + "count /Saucer\ncount /Warp\ndump /Saucer\n");
    EXPECT_EQ(run.counts(), (std::vector<int>{0, 1, 0})) << "with the default, the warp goes at once";
    const json saucer = run.dump("/Saucer");
    EXPECT_EQ(saucer["position"], json::array({0, 8, 0}));
    EXPECT_EQ(saucer["rotation"], json::array({0, 45, 0})) << "the template's rotation";
    EXPECT_TRUE(saucer["active"]);
    EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"ufoWarp"});
}

// Here the copy still comes after one second, but /WarpStays remains for 3.5 s more, until 4.5 s.
// The probes stand at 6 + 57 = 63 frames (1.05 s), 267 frames (4.45 s) and 273 frames (4.55 s).
TEST(TimedComponents, InstantiateObjAfterTimeWithoutDestroyItselfLingersThreeAndAHalfSeconds) {
    const RunResult run = play("activate /WarpStays\n" + std::string(kJustAfter) + "frames 57\n" +
                               "dump /Saucer\n"                 // 1.05 s
                               "frames 204\ncount /WarpStays\n" // 4.45 s
                               "frames 6\ncount /WarpStays\n"); // 4.55 s
    EXPECT_EQ(run.dump("/Saucer")["position"], json::array({4, 10, 0}));
    EXPECT_EQ(run.counts(), (std::vector<int>{1, 0}));
}

TEST(TimedComponents, MoveColliderAfterTimeDetachesSweepsUpAndGoes) {
    // timer 2: off its parent at 1 s, rising from 2 s (with the passenger let go), destroyed at 4.5 s.
    const RunResult run = play("activate /Carrier/Sweeper\n" + std::string(kJustBefore) +
                               "count /Carrier/Sweeper\n" + kJustAfter + "count /Carrier/Sweeper\n" +
                               "frames 54\ndump /Sweeper\ncount /Holder/Passenger\n" // 1.95 s
                               "frames 6\ndump /Sweeper\ncount /Holder/Passenger\n"  // 2.05 s
                               "frames 27\ndump /Sweeper\n"                          // 2.5 s
                               "frames 60\ndump /Sweeper\n"                          // 3.5 s
                               "frames 57\ncount /Sweeper\n"                         // 4.45 s
                               "frames 6\ncount /Sweeper\ncount /Passenger\n");      // 4.55 s
    EXPECT_EQ(run.counts(), (std::vector<int>{1, 0, 1, 0, 1, 0, 1}));
    const auto d = run.dumps("/Sweeper");
    // An ASSERT, because the checks below index up to d[3] and would read past the end of a
    // shorter list.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(fieldOf(d[0], "OnEnableMoveColliderAfterTime", "enableLerp"), false);
    EXPECT_EQ(d[0]["position"], json::array({5, 1, 0})) << "detached where it was";
    EXPECT_EQ(fieldOf(d[1], "OnEnableMoveColliderAfterTime", "enableLerp"), true);
    // The dumps at 2.5 s and 3.5 s are 60 frames apart, so their difference gives the speed
    // whatever the height at which the rise began. One frame's rise is 42 / 60 = 0.7, well above
    // the tolerance, so a single frame too many or too few fails.
    EXPECT_NEAR(d[3]["position"][1].get<float>() - d[2]["position"][1].get<float>(), 42, 0.05)
        << "42 units a second";
}

// Detaching moves the object from /RigA/Drop to /Drop, hence the new path in the later commands.
// The first dump of /Drop shows the body after the timer, still non-kinematic; the second follows
// the direct call and shows what CallInvokeFunction2 changes.
TEST(TimedComponents, ChangeParentAfterTimeDetachesAndSwitchesItsParticleOn) {
    const RunResult run = play("activate /RigA/Drop\n" + std::string(kJustBefore) + "count /RigA/Drop\n" +
                               kJustAfter + "count /RigA/Drop\ndump /Drop /Drop/Trail\n" +
                               "call /Drop OnEnableChangeParentAfterTime.CallInvokeFunction2\ndump /Drop\n");
    EXPECT_EQ(run.counts(), (std::vector<int>{1, 0}));
    const auto drop = run.dumps("/Drop");
    ASSERT_EQ(drop.size(), 2u);
    EXPECT_EQ(drop[0]["position"], json::array({1, 5, 0})) << "keeping its world placement";
    EXPECT_TRUE(run.active("/Drop/Trail"));
    EXPECT_EQ(fieldOf(drop[0], "RigidBody", "isKinematic"), false);
    EXPECT_EQ(fieldOf(drop[1], "RigidBody", "useGravity"), false);
    EXPECT_EQ(fieldOf(drop[1], "RigidBody", "isKinematic"), true) << "CallInvokeFunction2 freezes rb";
}

// The last two counts look for the bomb both at the root and under its old parent. Zero for both
// means it was destroyed, not merely detached. The trail is found at the root, switched on, at the
// same point as the blast, so it outlived the bomb it came from.
TEST(TimedComponents, ChangeParentAfterTimeWithItsOtherFunctionExplodesAndLeavesItsTrailBehind) {
    const RunResult run =
        play("activate /RigB/Bomb\n" + std::string(kJustBefore) + "count /Blast\n" + kJustAfter +
             "count /Blast\ncount /Bomb\ncount /RigB/Bomb\ndump /Blast /Trail\n");
    EXPECT_EQ(run.counts(), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(run.dump("/Blast")["position"], json::array({1, 5, 10}));
    EXPECT_TRUE(run.active("/Blast")) << "activated, though its template is off";
    EXPECT_TRUE(run.active("/Trail"));
    EXPECT_EQ(run.dump("/Trail")["position"], json::array({1, 5, 10}));
    EXPECT_TRUE(run.logLines().empty());
}

} // namespace
