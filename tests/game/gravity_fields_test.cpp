// Gravity fields, played through sandbox-run on the Gravity scene of tests/scenarios/reactions: a crate
// (rigid body, OnTriggerGravityUp with a fire template) resting at (0, 0.5, 0) on a floor, and switched-off
// field volumes that the scripts switch on around it: a tall "gravityUp" column, a "gravityTowards" sphere
// centred at (20, 5, 0), a "gravityTowards2" sphere at (-20, 5, 0) and a "bottlefire" box. A second body
// carries its collider and OnTriggerGravityUp on a child, with the rigid body on the parent.

#include "host/meta/class_info.h"
#include "host/meta/class_registry.h"
#include "host/scene/world.h"
#include "in_process_host.h"
#include "session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using game_test::fieldOf;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

constexpr const char* kScenario = "reactions";
constexpr const char* kCrate = "/Crate";

// Returns the raw JSON value, so a caller can compare it directly with a bool, a number or an
// array, or convert it with get.
json gravity(const json& dump, const std::string& name) {
    return fieldOf(dump, "OnTriggerGravityUp", name);
}
bool useGravity(const json& dump) {
    return fieldOf(dump, "RigidBody", "useGravity").get<bool>();
}
// Positions are dumped as [x, y, z], so index 1 is the vertical coordinate.
float height(const json& dump) {
    return dump["position"][1].get<float>();
}

// Each call starts a fresh session, so no field state carries over between plays. The two leading
// frames run before the first activation. The exit code is checked with EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value; the caller therefore still goes
// on to read its dumps after a failed run.
RunResult play(const std::string& script) {
    Session s(kScenario);
    RunResult run = s.play("frames 2\n" + script, "Gravity");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

TEST(GravityFields, ALiftLastsItsTimeOfMovingFramesThenTheBodyFallsWithItsTimerReset) {
    // The column reaches far above the crate, so only the lift time ends the lift.
    const RunResult run = play("activate /Lift\n"
                               "frames 61\ndump /Crate\n"   // 1 s of lift (entry in the first frame)
                               "frames 149\ndump /Crate\n"  // 3.48 s
                               "frames 3\ndump /Crate\n"    // 3.53 s: the timer has run out
                               "frames 60\ndump /Crate\n"); // falling
    const auto d = run.dumps(kCrate);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(gravity(d[0], "canLerp"), true);
    EXPECT_EQ(gravity(d[0], "oneTimeUsage"), true);
    EXPECT_FALSE(useGravity(d[0]));
    EXPECT_NEAR(gravity(d[0], "timer").get<float>(), 2.5, 0.02);
    // 0.25 units a frame at first (0.015 / 60 of the 1000 units to go), a little less later.
    EXPECT_NEAR(height(d[0]), 15.4, 0.3);
    EXPECT_EQ(gravity(d[1], "canLerp"), true);
    EXPECT_EQ(gravity(d[2], "canLerp"), false);
    // Running out puts the timer back to its full 3.5 s in the same step that ends the lift; the
    // next test shows that an early exit does not.
    EXPECT_EQ(gravity(d[2], "timer"), 3.5);
    EXPECT_TRUE(useGravity(d[2]));
    // Each frame covers 0.00025 of what remains, so 210 moving frames cover 1 - 0.99975^210, about
    // 5.1 % of 999.5 units. That is 51 units above the start at 0.5.
    EXPECT_NEAR(height(d[2]), 52, 0.5);
    EXPECT_LT(height(d[3]), height(d[2]) - 3) << "it falls from where it stopped";
    // The entry flag stays set while the body is in the column, so an expired lift does not start
    // again until the body has left.
    EXPECT_EQ(gravity(d[3], "oneTimeUsage"), true) << "still inside the column";
}

// 121 frames spend 2 s of the 3.5 and leave 1.5. The 300 frames after switching the column off
// give the crate 5 s to land before the second entry. That entry continues from the remaining
// time: 85 frames are 84 moving ones, or 1.4 s, and ten more make 1.57 s, just past the end.
TEST(GravityFields, LeavingTheLiftEarlyDropsTheBodyAndTheNextLiftUsesTheTimeLeft) {
    const RunResult run = play("activate /Lift\nframes 121\n"
                               "deactivate /Lift\nframes 1\ndump /Crate\n"
                               "frames 300\ndump /Crate\n" // landed
                               "activate /Lift\nframes 85\ndump /Crate\n"
                               "frames 10\ndump /Crate\n");
    const auto d = run.dumps(kCrate);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(gravity(d[0], "canLerp"), false);
    EXPECT_EQ(gravity(d[0], "oneTimeUsage"), false);
    EXPECT_TRUE(useGravity(d[0]));
    const float left = gravity(d[0], "timer").get<float>();
    EXPECT_NEAR(left, 1.5, 0.02) << "the timer is not set back on exit";
    EXPECT_NEAR(height(d[1]), 0.5, 0.05);
    // 1.5 s left: still lifting after 1.4 s, fallen by 1.57 s.
    EXPECT_EQ(gravity(d[2], "canLerp"), true);
    EXPECT_EQ(gravity(d[3], "canLerp"), false);
    EXPECT_EQ(gravity(d[3], "timer"), 3.5);
}

// From the base rate of 0.015, BlackHole multiplies by 50 to 0.75 and Magnet by 10 to 0.15. Both
// together give 0.015 * 50 * 10 = 7.5, and leaving both must bring back 0.015. The 300 frames last
// 5 s, longer than the 3.5 s of a lift, so a pull that used the lift timer would have ended before
// the first dump.
TEST(GravityFields, PullFieldsMultiplyTheApproachRateAndLeavingDividesItBack) {
    const struct {
        std::string fields;
        float speed;
        float originX;
    } cases[] = {
        {"BlackHole", 0.75f, 20},
        {"Magnet", 0.15f, -20},
        {"BlackHole Magnet", 7.5f, -20}, // the later entry sets the goal
    };
    for (const auto& c : cases) {
        std::string on, off;
        // The fixed order, with a frame after each activation, makes Magnet the later entry when
        // both are named, which is why that case expects x = -20. The deactivations have no frame
        // between them, so both exits fall to the single frame that follows.
        for (const char* f : {"BlackHole", "Magnet"})
            if (c.fields.find(f) != std::string::npos) {
                on += "activate /" + std::string(f) + "\nframes 1\n";
                off += "deactivate /" + std::string(f) + "\n";
            }
        const RunResult run = play(on + "frames 300\ndump /Crate\n" + off + "frames 1\ndump /Crate\n");
        const auto d = run.dumps(kCrate);
        ASSERT_EQ(d.size(), 2u) << c.fields;
        // The tolerance scales with the expected rate, since the rates differ fiftyfold and
        // repeated float multiplication rounds.
        EXPECT_NEAR(gravity(d[0], "speed").get<float>(), c.speed, c.speed * 1e-5) << c.fields;
        EXPECT_EQ(gravity(d[0], "hasNotTimer"), true) << c.fields;
        EXPECT_EQ(gravity(d[0], "canLerp"), true) << "no lift time runs out in a pull field: " << c.fields;
        EXPECT_EQ(gravity(d[0], "timer"), 3.5) << c.fields;
        EXPECT_EQ(gravity(d[0], "destination")[0], c.originX) << c.fields;
        EXPECT_FALSE(useGravity(d[0])) << c.fields;
        EXPECT_GT(height(d[0]), 1) << "drawn toward the origin, 5 units up: " << c.fields;
        // Multiplying and then dividing floats need not restore the exact bits, so the base rate
        // is compared with a small tolerance.
        EXPECT_NEAR(gravity(d[1], "speed").get<float>(), 0.015, 1e-7) << c.fields;
        EXPECT_EQ(gravity(d[1], "hasNotTimer"), false) << c.fields;
        EXPECT_EQ(gravity(d[1], "canLerp"), false) << c.fields;
        EXPECT_TRUE(useGravity(d[1])) << c.fields;
    }
}

// Leaving Magnet divides only its own factor out, 7.5 / 10 = 0.75, but ends the movement
// altogether. The second dump, 60 frames later, shows that merely staying inside BlackHole does
// not start it again.
TEST(GravityFields, ExitingOnePullFieldDropsTheBodyWhileItIsStillInTheOther) {
    const RunResult run = play("activate /BlackHole\nframes 1\nactivate /Magnet\nframes 30\n"
                               "deactivate /Magnet\nframes 1\ndump /Crate\nframes 60\ndump /Crate\n");
    const auto d = run.dumps(kCrate);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(gravity(d[0], "canLerp"), false);
    EXPECT_EQ(gravity(d[0], "oneTimeUsage1"), true) << "still inside the strong field";
    EXPECT_NEAR(gravity(d[0], "speed").get<float>(), 0.75, 1e-5);
    EXPECT_EQ(gravity(d[1], "canLerp"), false) << "it rises again only after re-entering";
}

// A lift sets no goal of its own here, so the destination left by Magnet survives both the exit
// and the 120 idle frames. The pull is kept to 20 frames because the crate must still be within
// the column for the lift to catch it.
TEST(GravityFields, ALiftAfterAPullHeadsForTheLastPullPoint) {
    const RunResult run = play("activate /Magnet\nframes 20\ndeactivate /Magnet\nframes 120\n"
                               "activate /Lift\nframes 2\ndump /Crate\nframes 60\ndump /Crate\n");
    const auto d = run.dumps(kCrate);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(gravity(d[0], "destination"), json::array({-20, 5, 0}));
    EXPECT_EQ(gravity(d[0], "canLerp"), true);
    EXPECT_LT(d[1]["position"][0].get<float>(), d[0]["position"][0].get<float>()) << "toward x = -20";
}

// The frames between switching the zone off and on let the exit and the second entry take effect
// as separate contacts. The lift at the end moves the crate, so equal positions show that the fire
// follows its parent rather than merely starting at the same place.
TEST(GravityFields, AFireVolumeSetsTheBodyOnFireOnceAndTheFireTravelsWithIt) {
    const RunResult run = play("activate /FireZone\nframes 2\ncount /Crate/Fire\n"
                               "deactivate /FireZone\nframes 2\nactivate /FireZone\nframes 2\n"
                               "count /Crate/Fire\ncount /Fire\n"
                               "deactivate /FireZone\nactivate /Lift\nframes 30\ndump /Crate /Crate/Fire\n");
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0]["n"], 1);
    EXPECT_EQ(counts[1]["n"], 1) << "a second contact attaches no second fire";
    EXPECT_EQ(counts[2]["n"], 0) << "the fire is the body's child, not a root";
    // The zone has been off for 30 frames by this dump, so unlike oneTimeUsage this flag is not
    // cleared on exit.
    EXPECT_EQ(gravity(run.dump(kCrate), "oneTimeUsage3"), true);
    EXPECT_EQ(run.dump("/Crate/Fire")["position"], run.dump(kCrate)["position"]);
    EXPECT_TRUE(run.logLines().empty());
}

// The component needs a rigid body on its own object, and the one on the parent does not count.
// Comparing the whole log also checks that 30 frames inside the field give one report, not one per
// frame.
TEST(GravityFields, ABodyWithoutItsOwnRigidBodyReportsItAndStaysPut) {
    const RunResult run = play("activate /CarrierLift\nframes 30\ndump /Carrier/Part\n");
    EXPECT_EQ(run.logLines(), std::vector<std::string>{"missing reference: OnTriggerGravityUp.rb on 'Part'"});
    const json d = run.dump("/Carrier/Part");
    EXPECT_EQ(gravity(d, "canLerp"), false);
    EXPECT_NEAR(height(d), 0.5, 0.05);
}

// Ten frames put the crate in mid-lift, well short of 3.5 s, so both position and timer would
// change if the paused frames did any work.
TEST(GravityFieldsInProcess, APausedGameMovesNothingAndSpendsNoLiftTime) {
    test_support::InProcessHost host;
    ASSERT_TRUE(host.start("tests/scenarios/reactions/data", "Gravity")) << host.error();
    host::World& world = host.world();
    world.find("/Lift")->setActive(true);
    host.frames(10);
    host::SceneObject& crate = *world.find(kCrate);
    host::Component& c = *crate.findComponent(*host::ClassRegistry::instance().find("OnTriggerGravityUp"));
    const host::FieldInfo& timer = *c.classInfo().findField("timer");
    // The timer is dumped to JSON and the position copied by value, so both are snapshots that
    // later frames cannot alter.
    const json before = timer.dump(timer.access(c));
    const host::Vector3 at = crate.transform().position();
    world.time().setTimeScale(0);
    host.frames(30);
    EXPECT_EQ(crate.transform().position(), at);
    EXPECT_EQ(timer.dump(timer.access(c)), before);
    world.time().setTimeScale(1);
    host.frames(1);
    // A single frame after resuming is enough to rise, which shows that the pause suspended the
    // lift rather than ending it.
    EXPECT_GT(crate.transform().position().y, at.y);
}

} // namespace
