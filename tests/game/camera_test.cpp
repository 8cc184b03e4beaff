// Camera controls, played through sandbox-run on the scene of tests/scenarios/camera: MainCamera (level,
// with a CameraMovementController), Tilted (pitched 30 degrees down, likewise), Follower trailing Target
// at (5, 0, 20) with ZOffset -10, Idle following nothing, and the TurnRight hold button at the right edge,
// which turns the camera right while held.

#include "session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// Builds scripts that work the camera's controls, runs each in a fresh session and reads angles
// and positions back from the dump events. play() puts one frame before the script, so the scene
// has already run when the first command arrives. rotations() keeps the dumps of one path in
// script order, so index n is the nth look at that object; the number of dumps is asserted before
// it is indexed. Rotations are in degrees, pitch first and yaw second, and a positive pitch looks
// down.
constexpr const char* kScenario = "camera";

std::vector<json> rotations(const RunResult& run, const std::string& path) {
    std::vector<json> found;
    for (const auto& e : run.ofKind("dump"))
        if (e["path"] == path) found.push_back(e["rotation"]);
    return found;
}

RunResult play(const std::string& script) {
    Session session(kScenario);
    return session.play("frames 1\n" + script, "Camera");
}

// One call starts a movement that carries on through the following frames. The last step may
// overshoot the limit, so up to 32.5 is accepted, but the second dump must equal the first
// exactly, which shows that the tilt has really ended.
TEST(CameraMovement, TiltsDownTowardItsLimitAndStopsOncePast31_5Degrees) {
    const RunResult run = play("call /MainCamera CameraMovementController.Down\nseconds 5\ndump /MainCamera\n"
                               "seconds 5\ndump /MainCamera\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto r = rotations(run, "/MainCamera");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_GT(r[0][0].get<double>(), 31.5);
    EXPECT_LE(r[0][0].get<double>(), 32.5);
    EXPECT_EQ(r[1], r[0]) << "past 31.5 degrees it no longer moves";
}

TEST(CameraMovement, TiltsUpTowardLevelByTheFramesShareOfASecond) {
    // From 30 degrees at 60 frames a second: 30 × (59/60)^60 ≈ 10.94 after one second.
    const RunResult run =
        play("call /Tilted CameraMovementController.Up\nframes 60\ndump /Tilted\nseconds 20\n"
             "dump /Tilted\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto r = rotations(run, "/Tilted");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_NEAR(r[0][0].get<double>(), 30 * std::pow(59.0 / 60, 60), 0.01);
    // By now 1260 frames have passed: 30 × (59/60)^1260 is about 2e-8, tiny but still above zero.
    EXPECT_GT(r[1][0].get<double>(), 0) << "it never quite reaches level";
    EXPECT_LT(r[1][0].get<double>(), 1e-3);
}

TEST(CameraMovement, SwingsAt40DegreesASecondRoundAndOnInEitherDirection) {
    const RunResult run =
        play("call /MainCamera CameraMovementController.Right\nseconds 4.5\ndump /MainCamera\n"
             "seconds 4.5\ndump /MainCamera\nseconds 0.5\ndump /MainCamera\n"
             "call /MainCamera CameraMovementController.Left\nseconds 1\ndump /MainCamera\n"
             "seconds 9\ndump /MainCamera\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto r = rotations(run, "/MainCamera");
    ASSERT_EQ(r.size(), 5u);
    // At 40 degrees a second: 4.5 s gives 180, 9 s a full turn, half a second more 20. Left then
    // replaces Right: 20 - 40 is -20, or 340, and nine more seconds bring it round to 340 again.
    const double expected[] = {180, 0, 20, 340, 340};
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        const double yaw = r[i][1].get<double>();
        // The remainder takes the shortest way round the circle, so a yaw of 359.98 counts as 0.02
        // away from 0 and not as a whole turn.
        EXPECT_NEAR(std::remainder(yaw - expected[i], 360.0), 0, 0.05);
        EXPECT_NEAR(std::remainder(r[i][0].get<double>(), 360.0), 0, 1e-3) << "the pitch stays";
    }
}

TEST(CameraMovement, TiltAndSwingTogetherUntilAllMovementsStopAndNothingMovesAtTimeScale0) {
    const RunResult run =
        play("call /Tilted CameraMovementController.Up\ncall /Tilted CameraMovementController.Right\n"
             "frames 30\ndump /Tilted\ncall /Tilted CameraMovementController.DisableAllMovements\n"
             "frames 30\ndump /Tilted\ncall /Tilted CameraMovementController.Down\n"
             "call /Tilted CameraMovementController.Left\ntimescale 0\nframes 60\ndump /Tilted\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto r = rotations(run, "/Tilted");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_LT(r[0][0].get<double>(), 30) << "tilted toward level";
    EXPECT_NEAR(r[0][1].get<double>(), 20, 0.05) << "and swung right in the same frames";
    EXPECT_EQ(r[1], r[0]);
    EXPECT_EQ(r[2], r[0]);
}

TEST(CameraMovement, AHoldButtonTurnsTheCameraWhileHeldAndStopsItOnRelease) {
    // The 30 frames after the release matter: had the turn gone on, the yaw would be 40 and not
    // 20.
    const RunResult run = play("down 1220 360\nframes 30\nup\nframes 30\ndump /MainCamera\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(run.dump("/MainCamera")["rotation"][1].get<double>(), 20, 0.05) << "half a second held";
    EXPECT_EQ(run.field("/MainCamera", "CameraMovementController", "right"), false);
}

TEST(CameraFollowing, ClosesOnTheTargetAtItsOwnHeightAndWithoutATargetStays) {
    const RunResult run = play("frames 1\ndump /Follower\nseconds 2\ndump /Follower /Idle\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> follower;
    for (const auto& e : run.ofKind("dump"))
        if (e["path"] == "/Follower") follower.push_back(e["position"]);
    ASSERT_EQ(follower.size(), 2u);
    // One physics step in the first frame: a tenth of the way to (5, 7, 10).
    EXPECT_NEAR(follower[0][0].get<double>(), 0.5, 1e-4);
    EXPECT_NEAR(follower[0][2].get<double>(), 1, 1e-4);
    // Each physics step closes a tenth of the gap, so 2 s, or about 100 steps, leave roughly 9 ×
    // 0.9^100, or 0.0002, of the z distance.
    EXPECT_NEAR(follower[1][0].get<double>(), 5, 1e-3);
    EXPECT_EQ(follower[1][1], 7);
    EXPECT_NEAR(follower[1][2].get<double>(), 10, 1e-3);
    EXPECT_EQ(run.dump("/Idle")["position"], json::parse("[1, 2, 3]"));
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

} // namespace
