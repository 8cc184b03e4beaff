// The held-fire streams and the bullets, played through sandbox-run on the scenes of tests/scenarios/streams:
// Streams has a camera 60 units above a "blank" ground looking straight down, MousePosition with the
// shot templates Shot7 and Shot9 (each plays a sound as it is copied, which marks every shot in the
// output) and the sound objects Sound7 and Sound9, and the fire widget at the bottom of the screen.
// Bullets has bullets with and without a trail look, one flying into a wall, and a BulletSpawner.

#include "session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using game_test::fieldOf;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

constexpr const char* kScenario = "streams";
// Frames of 1/32 s keep game time exact in binary, so no deadline ties with a frame.
constexpr double kFrame = 0.03125;
const std::string kFireWidget = "640 620"; // the centre of /Canvas/Fire

struct Stream {
    const char* flag;
    const char* sound;
    const char* shot;
    double interval;
    int shotsIn1050ms;
};
const Stream kAttack7{"attack7Selected", "/Sound7", "/Shot7", 0.1, 10};
const Stream kAttack9{"attack9Selected", "/Sound9", "/Shot9", 0.12, 8};

std::string arm(const Stream& s) {
    return std::string("set /Targeting MousePosition.") + s.flag + " true\n";
}

// Game times of the audio events of one kind whose source starts with `source`.
std::vector<double> timesOf(const RunResult& run, const std::string& event, const std::string& source) {
    std::vector<double> times;
    for (const auto& e : run.ofKind("audio"))
        if (e["event"] == event && e["source"].get<std::string>().starts_with(source))
            times.push_back(e["gameTime"].get<double>());
    return times;
}

bool enabledOf(const json& dump, const std::string& type) {
    for (const auto& c : dump["components"])
        if (c["type"] == type) return c["enabled"];
    ADD_FAILURE() << dump["path"] << " has no " << type;
    return false;
}

// ---- held-pointer streams -------------------------------------------------------------------------------

class HeldStream : public ::testing::TestWithParam<Stream> {};

TEST_P(HeldStream, FiresAtItsIntervalOfGameTimeForAsLongAsTheFireWidgetIsHeld) {
    const Stream& s = GetParam();
    Session session(kScenario);
    // 63 frames after the press come to 1.0625 s of game time: the first shot switches slow motion on.
    const RunResult run = session.play("dt 0.03125\nframes 2\n" + arm(s) + "down " + kFireWidget +
                                           "\nframes 63\nup\nframes 40\ncount " + s.shot + "\n",
                                       "Streams");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto shown = timesOf(run, "loopStart", s.sound), hidden = timesOf(run, "loopStop", s.sound);
    ASSERT_EQ(shown.size(), 1u) << "the sound object is shown on the press";
    ASSERT_EQ(hidden.size(), 1u) << "and hidden on the release";
    const double press = shown[0], release = hidden[0];
    ASSERT_GT(release - press, 1.0);
    ASSERT_LT(release - press, 1.1);

    const auto shots = timesOf(run, "play", s.shot);
    ASSERT_EQ(int(shots.size()), s.shotsIn1050ms);
    EXPECT_EQ(run.count(s.shot), s.shotsIn1050ms) << "nothing fires after the release";
    for (int k = 1; k <= int(shots.size()); ++k) {
        const double due = press + k * s.interval;
        EXPECT_GE(shots[k - 1], due - 1e-6) << "shot " << k;
        EXPECT_LT(shots[k - 1], due + kFrame) << "shot " << k << " comes in the first frame it is due";
    }
}

INSTANTIATE_TEST_SUITE_P(Attacks, HeldStream, ::testing::Values(kAttack7, kAttack9),
                         [](const auto& info) { return std::string(info.param.shot).substr(1); });

TEST(HeldStreams, TwoPressesStartTwoStreamsAndOneReleaseEndsBoth) {
    Session session(kScenario);
    const RunResult run = session.play("dt 0.03125\nframes 2\n" + arm(kAttack7) +
                                           "call /Targeting MousePosition.PointerDownCalled\n"
                                           "call /Targeting MousePosition.PointerDownCalled\n"
                                           "frames 63\n"
                                           "call /Targeting MousePosition.PointerUpCalled\n"
                                           "frames 40\ncount /Shot7\n",
                                       "Streams");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("/Shot7"), 20);
    EXPECT_EQ(timesOf(run, "loopStop", "/Sound7").size(), 1u);
}

TEST(HeldStreams, AnEarlyReleaseFiresNothingAndAPressWithNothingArmedDoesNothing) {
    Session session(kScenario);
    const RunResult run =
        session.play("dt 0.03125\nframes 2\n"
                     "down " +
                         kFireWidget + "\nframes 10\nup\nframes 5\n" + arm(kAttack7) + "down " + kFireWidget +
                         "\nframes 2\nup\nframes 40\n"
                         "count /Shot7\ncount /Shot9\n",
                     "Streams");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("/Shot7"), 0) << "released 0.0625 s after the press";
    EXPECT_EQ(run.count("/Shot9"), 0);
    EXPECT_EQ(timesOf(run, "loopStart", "/Sound").size(), 1u) << "only the armed press shows a sound";
}

TEST(HeldStreams, TheAimFollowsThePointerAsItSlidesOverTheScene) {
    Session session(kScenario);
    const RunResult run = session.play("dt 0.03125\nframes 2\n" + arm(kAttack7) + "down " + kFireWidget +
                                           "\nframes 8\nmove 200 200\nframes 30\nup\nframes 1\n"
                                           "count /Shot7\ndump /Shot7 /Shot7[5]\n",
                                       "Streams");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_GE(run.count("/Shot7"), 6);
    // Under the fire widget the ray meets the ground at z = -25; at pixel (200, 200) at (-42.34, 0, 15.40).
    const json first = fieldOf(run.dump("/Shot7"), "ObjLerp", "destination");
    const json later = fieldOf(run.dump("/Shot7[5]"), "ObjLerp", "destination");
    EXPECT_NEAR(first[0].get<double>(), 0, 0.05);
    EXPECT_NEAR(first[2].get<double>(), -25.02, 0.05);
    EXPECT_NEAR(later[0].get<double>(), -42.34, 0.05);
    EXPECT_NEAR(later[2].get<double>(), 15.40, 0.05);
}

TEST(HeldStreams, TheReleaseAlsoEndsAStreamWhoseAttackWasDisarmedWhileHeld) {
    Session session(kScenario);
    const RunResult run = session.play("dt 0.03125\nframes 2\n" + arm(kAttack7) + "down " + kFireWidget +
                                           "\nframes 12\nset /Targeting MousePosition.attack7Selected false\n"
                                           "frames 6\ncount /Shot7\nup\nframes 40\ncount /Shot7\n",
                                       "Streams");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[0]["n"].get<int>(), 0) << "disarming alone does not stop the stream";
    EXPECT_EQ(counts[1]["n"], counts[0]["n"]) << "the release does";
    EXPECT_EQ(timesOf(run, "loopStop", "/Sound7").size(), 1u);
}

// ---- bullets --------------------------------------------------------------------------------------------

TEST(Bullets, StopAfterTheirTimeAndDeactivateOnceTheTrailHasFadedOrAtOnceWithoutATrailLook) {
    Session session(kScenario);
    const RunResult run = session.play("frames 1\nactivate /Bullet\nactivate /Plain\nframes 1\n"
                                       "dump /Bullet /Bullet/Body\n"
                                       "seconds 4.85\ndump /Bullet /Bullet/Body /Plain\n"
                                       "seconds 0.2\ndump /Bullet /Bullet/Body /Plain\n"
                                       "seconds 0.3\ndump /Bullet\n"
                                       "seconds 0.2\ndump /Bullet\n"
                                       "activate /Bullet\nframes 1\ndump /Bullet /Bullet/Body\n"
                                       "seconds 4.85\ndump /Bullet\nseconds 0.2\ndump /Bullet\n",
                                       "Bullets");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto bullet = run.dumps("/Bullet"), body = run.dumps("/Bullet/Body"), plain = run.dumps("/Plain");
    ASSERT_EQ(bullet.size(), 8u);
    ASSERT_EQ(body.size(), 4u);
    ASSERT_EQ(plain.size(), 2u);

    // Activation gives the trail the record's look.
    EXPECT_EQ(fieldOf(bullet[0], "TrailRenderer", "time"), 0.5);
    EXPECT_EQ(fieldOf(bullet[0], "TrailRenderer", "cornerVertices"), 2);
    EXPECT_EQ(fieldOf(bullet[0], "TrailRenderer", "material"), "tracer");
    EXPECT_EQ(fieldOf(bullet[0], "TrailRenderer", "widthCurve"),
              json::parse(R"({"curve": [[0, 0.2], [1, 0]]})"));
    EXPECT_EQ(fieldOf(bullet[0], "Bullet", "TrailConfig"), "settings:Tracer");
    EXPECT_EQ(fieldOf(bullet[0], "Bullet", "Rigidbody"), "/Bullet#RigidBody");
    EXPECT_TRUE(enabledOf(body[0], "MeshRenderer"));

    // 4.9 s: flying. 5.1 s: stopped and unseen, waiting for the trail; the plain one is already gone.
    EXPECT_TRUE(bullet[1]["active"]);
    EXPECT_TRUE(enabledOf(body[1], "MeshRenderer"));
    EXPECT_FALSE(fieldOf(bullet[1], "Bullet", "IsDisabling"));
    EXPECT_TRUE(plain[0]["active"]);
    EXPECT_TRUE(bullet[2]["active"]);
    EXPECT_FALSE(enabledOf(body[2], "MeshRenderer"));
    EXPECT_TRUE(fieldOf(bullet[2], "Bullet", "IsDisabling"));
    EXPECT_FALSE(plain[1]["active"]) << "without a trail look it deactivates as it stops";
    EXPECT_TRUE(plain[1]["components"][0]["enabled"]);
    // 5.4 s: still fading; 5.6 s: deactivated.
    EXPECT_TRUE(bullet[3]["active"]);
    EXPECT_FALSE(bullet[4]["active"]);

    // Activated again: seen, not stopping, and a fresh 5 s.
    EXPECT_TRUE(bullet[5]["active"]);
    EXPECT_TRUE(enabledOf(body[3], "MeshRenderer"));
    EXPECT_FALSE(fieldOf(bullet[5], "Bullet", "IsDisabling"));
    EXPECT_FALSE(fieldOf(bullet[6], "Bullet", "IsDisabling"));
    EXPECT_TRUE(fieldOf(bullet[7], "Bullet", "IsDisabling"));
}

TEST(Bullets, ATriggerHitStopsTheBulletWhereItIs) {
    Session session(kScenario);
    const RunResult run = session.play("frames 1\nactivate /Shooter\nseconds 1\ndump /Shooter\n"
                                       "seconds 0.3\ndump /Shooter\nseconds 0.3\ndump /Shooter\n",
                                       "Bullets");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto shooter = run.dumps("/Shooter");
    ASSERT_EQ(shooter.size(), 3u);
    // It flew at 10 units a second toward the wall's face at z = 9.5 and stands where it touched it.
    EXPECT_EQ(fieldOf(shooter[0], "RigidBody", "velocity"), json::parse("[0, 0, 0]"));
    EXPECT_TRUE(fieldOf(shooter[0], "Bullet", "IsDisabling"));
    const double z = shooter[0]["position"][2].get<double>();
    EXPECT_GT(z, 9.0);
    EXPECT_LT(z, 9.7);
    EXPECT_EQ(shooter[1]["position"][2].get<double>(), z);
    EXPECT_FALSE(shooter[2]["active"]);
}

TEST(Bullets, ASpawnerLetsItsObjectGoOnItsOwn0_9SecondsAfterActivation) {
    Session session(kScenario);
    const RunResult run = session.play("frames 1\nactivate /Spawner\nseconds 0.85\ncount /Spawner/Pellet\n"
                                       "seconds 0.1\ncount /Spawner/Pellet\ndump /Pellet\n",
                                       "Bullets");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0]["n"], 1);
    EXPECT_EQ(counts[1]["n"], 0);
    EXPECT_EQ(run.dump("/Pellet")["position"], json::parse("[6, 1, -5]")) << "it keeps its world pose";
}

} // namespace
