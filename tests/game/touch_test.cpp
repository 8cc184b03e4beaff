// Several fingers at once, played through sandbox-run's `touch ID ...` commands: on the scene of
// tests/scenarios/joystick (MoveStick at pixel (150, 570) and AimStick at (1130, 570), radius 60, drive and
// aim Tank; Fire at (1130, 390) is a held button that shows /Flash), and in the project's own Gameplay scene.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::fieldOf;
using game_test::gameplayPixel;
using game_test::Point;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// Two frames run before the first line of the script, so the scene is up when the fingers come
// down. Each call has a Session of its own, so no preferences pass from one run to the next, and
// the result holds parsed copies that outlive it.
RunResult playJoystick(const std::string& script) {
    Session session("joystick");
    return session.play("frames 2\n" + script, "Joystick");
}

json coordinate(const json& dump) {
    return fieldOf(dump, "Joystick", "coordinate");
}

// Works through one script in stages: all three fingers held, then the fire finger, the driving
// finger and the aiming finger lifted in turn. Each stage dumps the widgets that still matter, so
// index 0 of a list is the first stage, index 1 the second, and so on. The moves go past the
// sticks' radius of 60: 110 pixels right and 120 pixels up, which must read as exactly 1.
TEST(Touch, ThreeFingersHoldBothSticksAndTheFireButtonAndEachLiftLetsGoOfItsOwnWidgetOnly) {
    const RunResult run =
        playJoystick("touch 0 down 150 570\ntouch 1 down 1130 570\ntouch 2 down 1130 390\nframes 1\n"
                     "touch 0 move 260 570\ntouch 1 move 1130 450\nframes 30\n"
                     "dump /Tank /Canvas/MoveStick /Canvas/AimStick /Flash\ncount /Pellet\n"
                     "touch 2 up\nframes 1\ndump /Tank /Canvas/MoveStick /Canvas/AimStick /Flash\n"
                     "touch 0 up\nframes 60\ndump /Tank /Canvas/MoveStick /Canvas/AimStick\ncount /Pellet\n"
                     "touch 1 up\nframes 1\ndump /Canvas/AimStick\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto tank = run.dumps("/Tank"), move = run.dumps("/Canvas/MoveStick"),
               aim = run.dumps("/Canvas/AimStick"), flash = run.dumps("/Flash");
    // These are ASSERTs because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(tank.size(), 3u);
    ASSERT_EQ(aim.size(), 4u);

    // All three held at once: the tank drives right, its gun aims up the screen and fires, the button holds.
    EXPECT_EQ(fieldOf(tank[0], "RigidBody", "velocity"), json::parse("[5, 0, 0]"));
    // Pixel rows count downward but the stick's second coordinate counts up, so the aim finger's
    // move from row 570 to 450 reads as +1.
    EXPECT_EQ(coordinate(move[0]), json::parse("[1, 0]"));
    EXPECT_EQ(coordinate(aim[0]), json::parse("[0, 1]"));
    EXPECT_TRUE(flash[0]["active"]);
    EXPECT_EQ(run.counts(), (std::vector<int>{1, 3})) << "a shot at once, then one every 0.5 s";

    // The fire finger lifts: only the button lets go.
    EXPECT_FALSE(flash[1]["active"]);
    EXPECT_TRUE(fieldOf(move[1], "Joystick", "pressed"));
    EXPECT_TRUE(fieldOf(aim[1], "Joystick", "pressed"));
    EXPECT_EQ(fieldOf(tank[1], "RigidBody", "velocity"), json::parse("[5, 0, 0]"));

    // The driving finger lifts: its stick glides back and the tank stops; the aim stick still fires.
    EXPECT_FALSE(fieldOf(move[2], "Joystick", "pressed"));
    // The 60 frames after the lift give the stick time to glide back, so the test can ask for an
    // exact zero.
    EXPECT_EQ(coordinate(move[2]), json::parse("[0, 0]"));
    EXPECT_EQ(fieldOf(tank[2], "RigidBody", "velocity"), json::parse("[0, 0, 0]"));
    EXPECT_TRUE(fieldOf(aim[2], "Joystick", "pressed"));
    EXPECT_EQ(coordinate(aim[2]), json::parse("[0, 1]"));
    EXPECT_FALSE(fieldOf(aim[3], "Joystick", "pressed"));
    // The message after << is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

// The second finger comes down within the stick's radius, 30 pixels left and 30 down of its
// centre, then slides to 110 pixels left. Had it taken the stick, the first dump would read [-1,
// 0] instead of [1, 0].
TEST(Touch, ASecondFingerOnAHeldStickDoesNotTakeItAndItsLiftReleasesNothing) {
    const RunResult run =
        playJoystick("touch 0 down 150 570\nframes 1\ntouch 0 move 260 570\nframes 1\n"
                     "touch 1 down 120 600\nframes 1\ntouch 1 move 40 570\nframes 1\n"
                     "dump /Canvas/MoveStick\ntouch 1 up\nframes 1\ndump /Canvas/MoveStick\n"
                     "touch 0 move 150 460\nframes 1\ndump /Canvas/MoveStick\n"
                     "touch 0 up\nframes 1\ntouch 1 down 60 570\nframes 1\n"
                     "dump /Canvas/MoveStick\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto stick = run.dumps("/Canvas/MoveStick");
    ASSERT_EQ(stick.size(), 4u);
    EXPECT_EQ(coordinate(stick[0]), json::parse("[1, 0]")) << "still where the first finger holds it";
    EXPECT_TRUE(fieldOf(stick[1], "Joystick", "pressed")) << "the second finger's lift is not the first's";
    EXPECT_EQ(coordinate(stick[1]), json::parse("[1, 0]"));
    EXPECT_EQ(coordinate(stick[2]), json::parse("[0, 1]")) << "the first finger still drives it";
    // The second finger now presses 90 pixels left of the centre, beyond the radius, so the press
    // alone gives a full -1 without a move.
    EXPECT_EQ(coordinate(stick[3]), json::parse("[-1, 0]")) << "free again once the first finger lifted";
}

// Finger 3 holds the left stick while the mouse presses, drags and releases the right one. The
// mouse's release must leave the finger's stick pressed and at full left. Finger 3 is the only
// finger, so ids need not start at 0.
TEST(Touch, FingersAndTheMouseAreApartAndAFaultyTouchLineStopsTheRun) {
    // The mouse's commands drive the mouse pointer as before, beside a finger.
    const RunResult run = playJoystick("touch 3 down 150 570\ndown 1130 570\nframes 1\n"
                                       "touch 3 move 40 570\nmove 1240 570\nframes 1\nup\nframes 1\n"
                                       "dump /Canvas/MoveStick /Canvas/AimStick\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(coordinate(run.dump("/Canvas/MoveStick")), json::parse("[-1, 0]"));
    EXPECT_TRUE(fieldOf(run.dump("/Canvas/MoveStick"), "Joystick", "pressed"));
    EXPECT_FALSE(fieldOf(run.dump("/Canvas/AimStick"), "Joystick", "pressed"));

    // The cases cover ids just outside both ends of the range, an unknown verb, a coordinate too
    // many or too few, and well-formed lines that do not fit the finger's state. The last one
    // needs a frame between the lift and the next press.
    const struct {
        const char* script;
        const char* error;
    } faults[] = {
        {"touch 16 down 1 1\n", "touch takes a finger id from 0 to 15"},
        {"touch -1 down 1 1\n", "touch takes a finger id from 0 to 15"},
        {"touch 0 press 1 1\n", "touch takes ID down X Y, ID move X Y or ID up"},
        {"touch 0 up 1 1\n", "touch takes ID down X Y, ID move X Y or ID up"},
        {"touch 0 move 1\n", "touch takes ID down X Y, ID move X Y or ID up"},
        {"touch 0 move 1 1\n", "finger 0 is not down"},
        {"touch 0 up\n", "finger 0 is not down"},
        {"touch 0 down 1 1\ntouch 0 down 2 2\n", "finger 0 is down already"},
        {"touch 0 down 1 1\ntouch 0 up\ntouch 0 down 2 2\n",
         "finger 0 was lifted in this frame: run a frame before it comes down again"},
    };
    for (const auto& f : faults) {
        // Names the script in the failure message, since all the cases share the same
        // expectations.
        SCOPED_TRACE(f.script);
        const RunResult faulty = playJoystick(f.script);
        EXPECT_EQ(faulty.exitCode, 2);
        // Looks for the text anywhere in the error output, so whatever else the runner prints
        // around it does not matter.
        EXPECT_NE(faulty.err.find(f.error), std::string::npos) << faulty.err;
    }
}

// The first count is taken with the first finger still down, 48 frames of 1/32 s after its press.
// The second comes 16 frames after its lift, so a stream that survived the lift would show as a
// higher number.
TEST(Touch, ASecondFingerOnTheHeldFireWidgetStartsNoSecondStreamAndItsLiftEndsNone) {
    // tests/scenarios/streams: the fire widget at (640, 620) starts attack 7's stream, a shot every 0.1 s.
    Session session("streams");
    const RunResult run =
        session.play("dt 0.03125\nframes 2\nset /Targeting MousePosition.attack7Selected true\n"
                     "touch 0 down 640 620\nframes 16\ntouch 1 down 650 625\nframes 16\n"
                     "touch 1 up\nframes 16\ncount /Shot7\ntouch 0 up\nframes 16\ncount /Shot7\n",
                     "Streams");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Held 1.5 s, the first shot switching slow motion on: 0.8 s of game time, one stream's 8 shots (a
    // second stream from the second finger would have added 5).
    const std::vector<int> shots = run.counts();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0], 8);
    EXPECT_EQ(shots[1], shots[0]) << "the first finger's lift ends the stream";
    // Counts the times the sound object was hidden. A second stop would mean that the other
    // finger's lift was taken for a release too.
    int stops = 0;
    for (const auto& e : run.ofKind("audio"))
        if (e["source"] == "/Sound7" && e["event"] == "loopStop") ++stops;
    EXPECT_EQ(stops, 1);
}

// ---- the Gameplay scene --------------------------------------------------------------------------------

const std::string kBottom = "/Canvas/GameplayUi/Bottom";
const Point kGuardDesk{0, 1.5, -11}; // top of the jail's guard desk

// The view stick moves only after both dumps of the aim, because gameplayPixel assumes the
// camera's starting pose and a turned view would send the same pixel elsewhere. The aiming finger
// starts on another spot and slides to the desk, so the aim has to follow a move and not just a
// press.
TEST(Touch, InPlayAFingerHoldsFireOneTheViewStickAndOneAimsInTheRoomAtOnce) {
    Session s(Session::ProjectData{});
    // Fire at (1145, 410) and the view stick at (205, 155); the third finger aims at the guard's desk.
    const RunResult run =
        s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick " + kBottom + "/Tabs/Guns\nclick " + kBottom +
               "/Guns/MachineGun\n"
               "touch 0 down 1145 410\ntouch 1 down 205 155\ntouch 2 down " +
               gameplayPixel({-5, 0, 0}) + "\nframes 5\ntouch 2 move " + gameplayPixel(kGuardDesk) +
               "\nframes 20\ndump /Targeting\ncount /MachineGunShot\ntouch 2 up\nframes 20\ndump /Targeting\n"
               "touch 1 move 265 155\nframes 30\ndump /MainCamera\ntouch 1 up\nframes 1\ndump /MainCamera\n"
               "count /MachineGunShot\ntouch 0 up\nframes 30\ncount /MachineGunShot\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto aim = run.dumps("/Targeting");
    ASSERT_EQ(aim.size(), 2u);
    // The second dump comes 20 frames after the aiming finger lifted, while the fire finger still
    // holds. The aim must stay on the desk and not jump to the fire finger.
    for (const json& a : aim) {
        const json p = fieldOf(a, "MousePosition", "hitPointPos");
        EXPECT_NEAR(p[0].get<double>(), kGuardDesk.x, 0.5)
            << "the finger in the room aims, not the fire finger";
        // The height has the tight tolerance, as it tells the desk's top at 1.5 from the floor at
        // 0.
        EXPECT_NEAR(p[1].get<double>(), kGuardDesk.y, 0.05);
        EXPECT_NEAR(p[2].get<double>(), kGuardDesk.z, 0.5);
    }
    const auto camera = run.dumps("/MainCamera");
    ASSERT_EQ(camera.size(), 2u);
    // The stick's finger had moved 60 pixels right of where it pressed.
    EXPECT_EQ(fieldOf(camera[0], "CameraMovementController", "right"), true)
        << "the view stick turns the view";
    EXPECT_EQ(fieldOf(camera[1], "CameraMovementController", "right"), false) << "its finger lifted: stopped";
    const std::vector<int> shots = run.counts();
    ASSERT_EQ(shots.size(), 3u);
    // Two shots are enough to tell a stream from a single shot without tying the test to the exact
    // fire rate.
    EXPECT_GE(shots[0], 2);
    EXPECT_GT(shots[1], shots[0]) << "the stream goes on while the fire finger holds";
    std::vector<std::string> loops;
    for (const auto& e : run.ofKind("audio"))
        if (e["source"] == "/AttackProps/Attack7Sound") loops.push_back(e["event"]);
    // Comparing the whole list also checks that the loop started once: a press taken from either
    // of the other fingers would add entries.
    EXPECT_EQ(loops, (std::vector<std::string>{"loopStart", "loopStop"})) << "the fire finger's lift ends it";
    // The project's own scene logs advertising in normal play, so only the remaining lines must be
    // absent.
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// The stick's finger presses but does not slide, so the view keeps the pose that gameplayPixel
// counts on. A frame runs between the tap's press and its lift, so the two fall in different
// frames, and five more let the launch show its effect.
TEST(Touch, InPlayATapInTheRoomLaunchesWhileAnotherFingerHoldsTheViewStick) {
    Session s(Session::ProjectData{});
    const RunResult run =
        s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick " + kBottom + "/Tabs/Explosives\nclick " +
               kBottom + "/Explosives/Rocket\ntouch 0 down 205 155\nframes 2\ntouch 1 down " +
               gameplayPixel(kGuardDesk) + "\nframes 1\ntouch 1 up\nframes 5\ncount /ImpactEffect\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("/ImpactEffect"), 1) << "the tap reached the desk";
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

} // namespace
