// The game's joystick, the joystick mover and the laser handle, played through sandbox-run on the scene of
// tests/scenarios/joystick on a 1280x720 screen (one interface unit a pixel): MoveStick (centre pixel
// (150, 570), radius 60, a faint alpha record and a knob) and AimStick ((1130, 570), radius 60) drive Tank,
// whose Movement fires Pellet copies from its gun every 0.5 s; ViewStick ((640, 150), radius 100) steers the
// controller of /Cam in camera-steering mode, PlainStick ((640, 360), radius 100) is linked to /Cam2 but not
// in that mode; LaserHandle ((1200, 80)) shows /Beam while held.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::fieldOf;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

constexpr const char* kScenario = "joystick";

// The exit code is not checked here, so each test asserts it before reading any dumps.
RunResult play(const std::string& script) {
    Session session(kScenario);
    return session.play("frames 2\n" + script, "Joystick");
}

// The order is up, down, right, left, and the expected vectors in the tests below rely on it.
std::vector<bool> flags(const json& dump) {
    std::vector<bool> out;
    for (const char* f : {"up", "down", "right", "left"})
        out.push_back(fieldOf(dump, "CameraMovementController", f).get<bool>());
    return out;
}

TEST(JoystickMover, DrivesAtFullSpeedOnThePlaneFacingItsWayAndStopsWhenBothSticksAreIdle) {
    const RunResult run =
        play("dump /Tank\ndown 150 570\nframes 1\nmove 260 570\nframes 50\n"
             "dump /Tank /Canvas/MoveStick /Canvas/MoveStick/Knob\nup\nframes 60\ndump /Tank\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto tank = run.dumps("/Tank");
    ASSERT_EQ(tank.size(), 3u);
    // The parsed zeros are integers and the dumped ones may be floats; nlohmann json compares
    // numbers by value, so they still match.
    EXPECT_EQ(fieldOf(tank[0], "RigidBody", "velocity"), json::parse("[0, 0, 0]")) << "idle: still";
    EXPECT_EQ(tank[0]["rotation"], json::parse("[0, 0, 0]"));
    // Pushed fully right (110 pixels out, beyond the radius): (5, 0, 0), turned to face +x.
    EXPECT_EQ(fieldOf(tank[1], "RigidBody", "velocity"), json::parse("[5, 0, 0]"));
    EXPECT_NEAR(tank[1]["rotation"][1].get<double>(), 90, 1);
    // 110 pixels over a radius of 60 would be 1.83, but the coordinate stops at 1. The knob
    // likewise stops 60 units from the stick's centre, as its position is relative to the stick.
    EXPECT_EQ(fieldOf(run.dump("/Canvas/MoveStick"), "Joystick", "coordinate"), json::parse("[1, 0]"));
    EXPECT_EQ(fieldOf(run.dump("/Canvas/MoveStick/Knob"), "RectTransform", "position"),
              json::parse("[60, 0]"))
        << "the handle sits at the stick";
    // Let go, the stick glides back and the tank comes to rest, still facing its way.
    EXPECT_EQ(fieldOf(tank[2], "RigidBody", "velocity"), json::parse("[0, 0, 0]"));
    EXPECT_NEAR(tank[2]["rotation"][1].get<double>(), 90, 1);
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

TEST(JoystickMover, FiresFromItsTurnedGunEveryRateSecondsWhileTheAimStickIsHeld) {
    // Pixel y grows downward, so going from 570 to 450 is a push up, which aims along +z. The
    // stick is held for 1 + 125 frames, 2.1 s, so a sixth shot at 2.5 s is never reached.
    const RunResult run =
        play("down 1130 570\nframes 1\nmove 1130 450\nframes 125\nup\nframes 2\ncount /Pellet\n"
             "dump /Tank/Gun /Pellet[4]\nframes 60\ncount /Pellet\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0]["n"], 5) << "at 0, 0.5, 1, 1.5 and 2 s of the 2.1 s held";
    // Another 60 frames are time enough for two more shots at the 0.5 s rate.
    EXPECT_EQ(counts[1]["n"], 5) << "none once let go";
    EXPECT_NEAR(run.dump("/Tank/Gun")["rotation"][1].get<double>(), 0, 0.5) << "the gun faces +z, stick up";
    const json v = fieldOf(run.dump("/Pellet[4]"), "RigidBody", "velocity");
    // 1000 for one 0.02 s step on a body of mass 0.5: 40 units a second along the gun.
    EXPECT_NEAR(v[2].get<double>(), 40, 0.5);
    EXPECT_NEAR(v[0].get<double>(), 0, 0.5);
}

TEST(JoystickMover, ARateOf0FiresOneBulletEveryPhysicsStepWhileTheAimStickIsHeld) {
    // 60 frames of 1/60 s are 50 physics steps; the stick is held from the first of them.
    const RunResult run = play("set /Tank Movement.attck_rate 0\ndown 1130 570\nframes 60\nup\nframes 2\n"
                               "count /Pellet\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(run.count("/Pellet"), 50, 1);
}

TEST(CameraSteeringJoystick, TurnsTheCameraBeyondTheDeadZoneKeepsFlagsOnDragsAndStopsOnRelease) {
    // ViewStick's centre is (640, 150), radius 100: a pixel 10 right is 0.1, 10 up is +0.1.
    const RunResult run = play("down 640 150\nframes 1\nmove 660 130\nframes 1\ndump /Cam\n"
                               "move 690 140\nframes 1\ndump /Cam\nmove 650 230\nframes 1\ndump /Cam\n"
                               "move 640 150\nframes 1\ndump /Cam /Canvas/ViewStick\nup\nframes 1\ndump /Cam "
                               "/Canvas/ViewStick\nframes 13\ndump /Canvas/ViewStick\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto cam = run.dumps("/Cam");
    ASSERT_EQ(cam.size(), 5u);
    using F = std::vector<bool>; // up, down, right, left
    EXPECT_EQ(flags(cam[0]), (F{false, false, false, false})) << "(0.2, 0.2) is inside the dead zone";
    EXPECT_EQ(flags(cam[1]), (F{false, false, true, false})) << "(0.5, 0.1): right only";
    // The x of 0.1 is back inside the dead zone, yet right stays set: a drag can add a direction,
    // and only the release takes them away.
    EXPECT_EQ(flags(cam[2]), (F{false, true, true, false})) << "(0.1, -0.8): right stays, down is set";
    EXPECT_EQ(flags(cam[3]), (F{false, true, true, false})) << "back in the middle: still moving";
    EXPECT_EQ(flags(cam[4]), (F{false, false, false, false})) << "released: all clear";
    const auto stick = run.dumps("/Canvas/ViewStick");
    ASSERT_EQ(stick.size(), 3u);
    // The three stick dumps are while held, 1 frame after the release and 14 frames after it,
    // about 0.23 s. The camera flags clear on the release itself, while isStopped waits.
    EXPECT_FALSE(fieldOf(stick[1], "Joystick", "isStopped"));
    EXPECT_TRUE(fieldOf(stick[2], "Joystick", "isStopped")) << "0.2 s after the release";
}

TEST(CameraSteeringJoystick, OutOfThatModeDragsLeaveTheCameraAloneButTheReleaseStillStopsIt) {
    // The script sets left by hand, as no drag can set it here. The drag goes to (0.8, 0.6), which
    // in steering mode would set right and up, so an unchanged left alone shows that the drag was
    // ignored.
    const RunResult run = play("set /Cam2 CameraMovementController.left true\ndown 640 360\nframes 1\n"
                               "move 720 300\nframes 2\ndump /Cam2\nup\nframes 1\ndump /Cam2\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto cam = run.dumps("/Cam2");
    ASSERT_EQ(cam.size(), 2u);
    EXPECT_EQ(flags(cam[0]), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(flags(cam[1]), (std::vector<bool>{false, false, false, false}));
}

TEST(CameraSteeringJoystick, SetCoordinateToZeroEndsThePressSoLaterDragsMoveNothing) {
    // The script sends no up, so the pointer is still down when the second move arrives. The first
    // move gives (0.6, 0) and sets right; the call then ends the press from the stick's side.
    const RunResult run =
        play("down 640 150\nframes 1\nmove 700 150\nframes 1\n"
             "call /Canvas/ViewStick Joystick.SetCoordinateToZero\nmove 640 250\nframes 1\n"
             "dump /Canvas/ViewStick /Cam\nframes 30\ndump /Canvas/ViewStick\n"
             "call /Canvas/ViewStick Joystick.SetCoordinateToNormal\ndump /Canvas/ViewStick\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto stick = run.dumps("/Canvas/ViewStick");
    ASSERT_EQ(stick.size(), 3u);
    EXPECT_FALSE(fieldOf(stick[0], "Joystick", "pressed"));
    EXPECT_TRUE(fieldOf(stick[0], "Joystick", "isStopped"));
    EXPECT_LT(fieldOf(stick[0], "Joystick", "coordinate")[0].get<double>(), 0.6)
        << "returning, not following";
    // Following the second move to (0, -1) would have set down as well. Right remains from before
    // the call, so SetCoordinateToZero does not clear the camera's flags as a release does.
    EXPECT_EQ(flags(run.dump("/Cam")), (std::vector<bool>{false, false, true, false}));
    // Half a second on, the glide back has ended at exactly zero and not merely close to it.
    EXPECT_EQ(fieldOf(stick[1], "Joystick", "coordinate"), json::parse("[0, 0]"));
    // SetCoordinateToNormal takes back the stopped state that SetCoordinateToZero set.
    EXPECT_FALSE(fieldOf(stick[2], "Joystick", "isStopped"));
}

TEST(LaserHandle, ShowsTheLaserWithItsSoundWhileHeld) {
    const RunResult run = play("down 1200 80\nframes 5\ndump /Beam /Canvas/LaserHandle\nup\nframes 1\n"
                               "dump /Beam /Canvas/LaserHandle\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each path is dumped twice: index 0 is while the handle is held, index 1 a frame after the
    // release.
    const auto beam = run.dumps("/Beam"), handle = run.dumps("/Canvas/LaserHandle");
    ASSERT_EQ(beam.size(), 2u);
    EXPECT_TRUE(beam[0]["active"]);
    EXPECT_TRUE(fieldOf(handle[0], "DragHandler", "isDraggingLazer"));
    EXPECT_FALSE(beam[1]["active"]);
    EXPECT_FALSE(fieldOf(handle[1], "DragHandler", "isDraggingLazer"));
    std::vector<std::string> laser;
    for (const auto& e : run.ofKind("audio"))
        if (e["source"] == "/Sound/Laser") laser.push_back(e["event"]);
    // Exactly one start and one stop: the five held frames do not start the loop again. Sounds
    // from other sources are filtered out above.
    EXPECT_EQ(laser, (std::vector<std::string>{"loopStart", "loopStop"}));
}

} // namespace
