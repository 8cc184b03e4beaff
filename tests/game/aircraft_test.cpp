// The aircraft mover, played through sandbox-run on the scene of tests/scenarios/aircraft: a plane with a
// rigid body and a carried missile, a glider without a body (isPlane, hasSecondDestination) and a bomber
// whose animation events call its operations; targets at (100, 0, 0), (0, 0, -100) and (0, 0, 40).

#include "session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

constexpr const char* kScenario = "aircraft";
// At time scale 0.5 the same frame advances game time by 1/120 s, hence the kFrame / 2 in the
// checks below.
constexpr double kFrame = 1.0 / 60;
constexpr double kSpeed = 10; // the glider's lerpSpeed 2 × 5 units a second of game time

std::vector<double> vec(const json& v) {
    return {v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
}

// Keeps the order of the script, so a test can index the result by counting its dump commands.
std::vector<std::vector<double>> positions(const RunResult& run, const std::string& path) {
    std::vector<std::vector<double>> found;
    for (const auto& e : run.ofKind("dump"))
        if (e["path"] == path) found.push_back(vec(e["position"]));
    return found;
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

::testing::AssertionResult near(const std::vector<double>& a, std::vector<double> b, double tol = 1e-3) {
    // The tolerance is a straight-line distance, not one per axis. Returning an AssertionResult
    // lets EXPECT_TRUE print both points on failure.
    if (distance(a, b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ") is not ("
                                         << b[0] << ", " << b[1] << ", " << b[2] << ")";
}

std::string repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += line;
    return s;
}

TEST(Aircraft, FliesAtItsSpeedCapFollowsAMovingTargetAndStaysOnIt) {
    Session s(kScenario);
    // Dumps 0 to 19 belong to the first target position, 20 to 79 follow the move to (5, 10, 5),
    // 80 comes after the 2 s, and 81 and 82 follow the small shift to x = 5.05.
    const RunResult run =
        s.play("call /Glider PlaneLerp.SetDestinationToPoint /Target\n"
               "frames 1\nworld\n" +
                   repeat("frames 1\ndump /Glider\n", 20) + "place /Target 5 10 5\n" +
                   repeat("frames 1\ndump /Glider\n", 60) +
                   "seconds 2\ndump /Glider\n"
                   "place /Target 5.05 10 5\nframes 1\ndump /Glider\nframes 5\ndump /Glider\n",
               "Aircraft");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_DOUBLE_EQ(run.world()["timeScale"].get<double>(), 0.5) << "a flight starts in slow motion";
    const auto at = positions(run, "/Glider");
    // The indices below depend on this count: 20 + 60 + 3 = 83. Two frames have run by at[0], one
    // at each speed, which makes 10/60 + 10/120 = 0.25 units.
    ASSERT_EQ(at.size(), 83u);
    // The first frame ran at full speed before slow motion; every later one moves 50 × 1/120 units.
    EXPECT_NEAR(distance(at[0], {0, 10, 0}), kSpeed * kFrame + kSpeed * kFrame / 2, 1e-4);
    // A slow-motion step is 10/120, about 0.083 units. Here it is an upper bound; the check after
    // the loop pins one exact step. The loop stops before at[80] because 2 s pass before that
    // dump.
    for (std::size_t k = 1; k < 80; ++k)
        EXPECT_LE(distance(at[k], at[k - 1]), kSpeed * kFrame / 2 + 1e-4) << "frame " << k;
    EXPECT_NEAR(distance(at[19], at[18]), kSpeed * kFrame / 2, 1e-4);
    // Turned toward the moved target: the step after the move heads for (20, 0, 20).
    const std::vector<double> a = at[20], b = at[19];
    // (dx, dz) is the step made in the frame after the target moved, and (tx, tz) the way from the
    // previous position to the target. Their cross product is zero when the two are parallel. It
    // would be zero for the opposite direction too, which the landing check below rules out.
    const double dx = a[0] - b[0], dz = a[2] - b[2];
    const double tx = 5 - b[0], tz = 5 - b[2];
    EXPECT_NEAR(dx * tz - dz * tx, 0, 1e-4) << "moving straight at the target";
    EXPECT_TRUE(near(at[80], {5, 10, 5})) << "lands exactly on the target and stays";
    // The shift of 0.05 units is shorter than a step of 0.083, so a single frame is enough to
    // catch up. The check after five more frames shows that the glider does not overshoot.
    EXPECT_TRUE(near(at[81], {5.05, 10, 5})) << "and follows it while it moves";
    EXPECT_TRUE(near(at[82], {5.05, 10, 5}));
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

TEST(Aircraft, OnlyANewTargetRepeatsTheStartOfTheFlight) {
    Session s(kScenario);
    // Gravity is switched off by hand as a marker, because starting a flight over switches it on
    // again. SetPlaneStraight must leave it off. The last call goes back to /Target while the
    // plane is bound for /Second, so it counts as a new target and must switch it on.
    const RunResult run =
        s.play("call /Plane PlaneLerp.SetDestinationToPoint /Target\n"
               "call /Plane PlaneLerp.SetDestinationToPointAttack42 /Second 1 2 3\n"
               "frames 2\nset /Plane RigidBody.useGravity false\n"
               "call /Plane PlaneLerp.SetPlaneStraight\n"
               "frames 2\ndump /Plane\nframes 1\ndump /Plane\n"
               "call /Plane PlaneLerp.SetDestinationToPoint /Target\nframes 1\ndump /Plane\n",
               "Aircraft");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dumps = run.ofKind("dump");
    ASSERT_EQ(dumps.size(), 3u);
    // Gives true when there is no RigidBody, so the EXPECT_FALSE on the first dump also proves
    // that the component is present.
    const auto gravity = [](const json& dump) {
        for (const auto& c : dump["components"])
            if (c["type"] == "RigidBody") return c["fields"]["useGravity"].get<bool>();
        return true;
    };
    EXPECT_FALSE(gravity(dumps[0])) << "SetPlaneStraight does not switch gravity on again";
    EXPECT_LT(vec(dumps[1]["position"])[2], vec(dumps[0]["position"])[2]) << "now bound for (0, 0, -100)";
    EXPECT_TRUE(gravity(dumps[2])) << "SetDestinationToPoint starts the flight over";
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

TEST(Aircraft, OneSecondAfterEachPlaneDestinationItTurnsToTheSecondGoal) {
    Session s(kScenario);
    // The first dump comes before any frame, so the moved target and the cleared flag are the work
    // of the call itself. The second call follows 36 frames later, while the first routine is
    // still waiting out its second.
    const RunResult run = s.play("set /Targeting MousePosition.attack6BlankArea true\n"
                                 "call /Plane PlaneLerp.SetPlaneDestinationToPoint /Target\n"
                                 "dump /Target /Targeting\n"
                                 "frames 36\n" // 0.3 s of game time: the first at full speed, then slow
                                 "call /Plane PlaneLerp.SetPlaneDestinationToPoint /Target\n"
                                 "seconds 4\ndump /Plane\n",
                                 "Aircraft");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(near(vec(run.dump("/Target")["position"]), {-3, 0, 0}))
        << "the blank-area flag moves the target";
    EXPECT_FALSE(run.field("/Targeting", "MousePosition", "attack6BlankArea").get<bool>());
    std::vector<double> called;
    for (const auto& e : run.ofKind("log")) {
        EXPECT_EQ(e["text"], "Called");
        called.push_back(e["gameTime"].get<double>());
    }
    // 1/60 + 35/120 is about 0.308 s, so the second log line is due at about 1.308 s.
    const double second = kFrame + 35 * kFrame / 2;
    // A routine restarted by the second call would leave a single line. The entries are indexed
    // below, so a wrong count has to end the test here.
    ASSERT_EQ(called.size(), 2u) << "each call starts its own routine";
    EXPECT_NEAR(called[0], 1, kFrame);
    EXPECT_NEAR(called[1], second + 1, kFrame);
    EXPECT_TRUE(near(vec(run.dump("/Plane")["position"]), {0, 0, 40})) << "redirected to planeDestination2";
    // Turned to look at the goal from the target it had reached at x = -3: 3 units across, 40 ahead.
    EXPECT_NEAR(vec(run.dump("/Plane")["rotation"])[1], std::atan2(3.0, 40.0) * 180 / M_PI, 0.5);
}

TEST(Aircraft, TheReleasedMissileLeavesTheAircraft) {
    Session s(kScenario);
    // The plane flies along x to (100, 0, 0) and the missile along z to (0, 0, -100), so one
    // coordinate each tells them apart. A missile still attached would be carried past x = 10 with
    // the plane.
    const RunResult run = s.play("call /Plane PlaneLerp.SetDestinationToPoint /Target\nframes 2\n"
                                 "call /Plane PlaneLerp.SetBulletDestination /Second\nframes 30\n"
                                 "dump /Plane /Missile\ncount /Plane/Missile\n",
                                 "Aircraft");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("/Plane/Missile"), 0) << "it moved to the scene root";
    const auto missile = vec(run.dump("/Missile")["position"]);
    const auto plane = vec(run.dump("/Plane")["position"]);
    EXPECT_GT(plane[0], 10);
    EXPECT_LT(missile[0], 3) << "it does not move on with the aircraft";
    EXPECT_LT(missile[2], -20) << "it flies to its own target";
    EXPECT_TRUE(run.field("/Missile", "ObjLerp", "canLerp").get<bool>());
}

TEST(Aircraft, MovingTheCurrentTargetOntoTheSecondLeavesAStoppedFlightStopped) {
    Session s(kScenario);
    // The flight is stopped before any frame has run, so the plane is still at the origin. The
    // last call moves /Target itself from (100, 0, 0) onto /Second, and the ten frames after it
    // must not move the plane.
    const RunResult run = s.play("call /Plane PlaneLerp.SetDestinationToPoint /Target\n"
                                 "call /Plane PlaneLerp.SetDestinationToPointAttack42 /Second 0 0 0\n"
                                 "set /Plane PlaneLerp.canLerp false\n"
                                 "call /Plane PlaneLerp.SetDestinationForStraightPlane\nframes 10\n"
                                 "dump /Plane /Target\n",
                                 "Aircraft");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(near(vec(run.dump("/Target")["position"]), {0, 0, -100}));
    EXPECT_TRUE(near(vec(run.dump("/Plane")["position"]), {0, 0, 0}));
    EXPECT_FALSE(run.field("/Plane", "PlaneLerp", "canLerp").get<bool>());
    EXPECT_FALSE(run.field("/Plane", "PlaneLerp", "oneTime").get<bool>());
}

TEST(Aircraft, AnimationEventsCallTheOperationsWithATransformAndAPoint) {
    Session s(kScenario);
    // 13 frames are about 0.217 s, just past the 0.2 s mark. The bomber must have x above 0 in
    // that early dump, read as dumps[0], and be back at x = 0 in the later one, read through
    // dump().
    const RunResult run =
        s.play("activate /Bomber\nframes 13\ndump /Bomber\nseconds 3\ndump /Bomber /Drop\n", "Aircraft");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dumps = run.ofKind("dump");
    EXPECT_GT(vec(dumps[0]["position"])[0], 0) << "bound for the target after 0.2 s";
    EXPECT_TRUE(near(vec(run.dump("/Drop")["position"]), {0, 20, 30})) << "the second target was placed";
    EXPECT_TRUE(near(vec(run.dump("/Bomber")["position"]), {0, 20, 30})) << "and flown to at once";
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

TEST(Aircraft, MissingTargetsEndTheOperationOrTheFlightWithOneLine) {
    Session s(kScenario);
    const RunResult run = s.play("call /Glider PlaneLerp.SetPlaneStraight\n"
                                 "call /Glider PlaneLerp.SetDestinationToPointAttack42 /Second 0 0 0\n"
                                 "frames 30\ndump /Glider\n",
                                 "Aircraft");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Comparing the whole list checks order and count: in 30 frames the flight reports its missing
    // destination once, not again on each frame.
    EXPECT_EQ(run.logLines(),
              (std::vector<std::string>{"missing reference: PlaneLerp.destination2 on 'Glider'",
                                        "missing reference: PlaneLerp.destination on 'Glider'"}));
    EXPECT_FALSE(run.field("/Glider", "PlaneLerp", "canLerp").get<bool>())
        << "a flight with nowhere to go stops";
    EXPECT_TRUE(near(vec(run.dump("/Glider")["position"]), {0, 10, 0}));
}

} // namespace
