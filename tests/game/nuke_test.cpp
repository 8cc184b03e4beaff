// The nuclear blast, the shock wave's sound and the bomb dropper, played through sandbox-run on the scene of
// tests/scenarios/nuke: Blast (inactive until a test starts it) grows its Wave at 2 units a second and
// drives its Flash light with intensity 10 × (1 + 2t) and range 100 × (1 − clamp(curve(t))), the range
// curve running from -1 through 0.5 at t = 0.5 to 2 at t = 1. Ring is a shock wave that Walker ("Player")
// and Stranger (untagged) can be placed into; Dropper copies the Bomb template on "Fire1".

#include "session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using game_test::fieldOf;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// The tests pass the scene "Nuke" to play themselves, because this constant names only the
// scenario.
constexpr const char* kScenario = "nuke";

// Two straight pieces that meet at 0.5: t = 0.25 gives -0.25 and t = 1 gives 2. The result is
// deliberately left unclamped, so the caller has to limit it to 0..1.
double rangeCurve(double t) { // the scene's LightRadius_curve
    return t < 0.5 ? -1 + 3 * t : 0.5 + 3 * (t - 0.5);
}

struct Duration {
    // Becomes the last part of the test's name, so it must be unique and, as GoogleTest requires,
    // free of spaces and punctuation.
    const char* name;
    // Sets how long the light takes to run through its curves, not how long the blast exists,
    // which is 40 s in every case.
    double seconds;
};

class NuclearBlast : public ::testing::TestWithParam<Duration> {};

TEST_P(NuclearBlast, GrowsItsWaveDrivesItsLightOverItsDurationAndGoesAfter40SecondsWhateverTheDuration) {
    const double duration = GetParam().seconds;
    Session session(kScenario);
    // The duration is set while Blast is still inactive, so it applies from the first frame. The
    // waits add up to 10 s, then 39.8 s, just before the removal, and finally 40.2 s, just after
    // it.
    const RunResult run =
        session.play("frames 1\nset /Blast Nuclear_bomb.NukeDuration " + std::to_string(duration) +
                         "\nactivate /Blast\nseconds 10\ndump /Blast /Blast/Wave /Blast/Flash\n"
                         "seconds 29.8\ndump /Blast /Blast/Flash\nseconds 0.4\ncount /Blast\n",
                     "Nuke");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto blast = run.dumps("/Blast"), flash = run.dumps("/Blast/Flash");
    ASSERT_EQ(blast.size(), 2u);
    ASSERT_EQ(flash.size(), 2u);
    EXPECT_NEAR(run.dump("/Blast/Wave")["scale"][0].get<double>(), 20, 1e-3) << "2 units a second";
    EXPECT_NEAR(run.dump("/Blast/Wave")["scale"][2].get<double>(), 20, 1e-3);

    // These are the ages of the blast at the two dumps and must be kept in step with the waits in
    // the script.
    const double elapsed[] = {10, 39.8};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(elapsed[i]);
        // Progress stops at 1: with a duration of 20 the dumps give 0.5 and 1, while with 80 they
        // give 0.125 and 0.4975.
        const double t = std::min(1.0, elapsed[i] / duration);
        EXPECT_NEAR(fieldOf(blast[i], "Nuclear_bomb", "FinalCurveVaue").get<double>(), t, 1e-4);
        EXPECT_NEAR(fieldOf(flash[i], "Light", "intensity").get<double>(), 10 * (1 + 2 * t), 1e-3)
            << "the intensity follows its curve unclamped";
        // At t = 0.125 the curve gives -0.625, clamped to 0, so the range is the full 100. At 0.5
        // it is 50, and at 1 the curve's 2 is clamped to 1, leaving 0.
        EXPECT_NEAR(fieldOf(flash[i], "Light", "range").get<double>(),
                    100 * (1 - std::clamp(rangeCurve(t), 0.0, 1.0)), 1e-2)
            << "the range stays between 0 and LightRadius";
    }
    EXPECT_EQ(run.count("/Blast"), 0) << "removed once 40 s have passed";
}

INSTANTIATE_TEST_SUITE_P(Durations, NuclearBlast,
                         ::testing::Values(Duration{"Short20", 20}, Duration{"Default40", 40},
                                           Duration{"Long80", 80}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NuclearBlasts, ADurationThatIsNotAbove0PutsTheLightAtTheEndOfItsCurvesRatherThanAtNaN) {
    for (const char* duration : {"0", "-5"}) {
        SCOPED_TRACE(duration);
        Session session(kScenario);
        const RunResult run =
            session.play(std::string("frames 1\nset /Blast Nuclear_bomb.NukeDuration ") + duration +
                             "\nactivate /Blast\nframes 2\ndump /Blast /Blast/Flash\n",
                         "Nuke");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Progress goes straight to 1, which gives intensity 10 × (1 + 2) = 30 and range 0. NaN
        // equals nothing, so a division by zero reaching these fields would fail the checks.
        EXPECT_EQ(fieldOf(run.dump("/Blast"), "Nuclear_bomb", "FinalCurveVaue"), 1);
        EXPECT_EQ(fieldOf(run.dump("/Blast/Flash"), "Light", "intensity"), 30);
        EXPECT_EQ(fieldOf(run.dump("/Blast/Flash"), "Light", "range"), 0);
    }
}

TEST(NuclearBlasts, StandStillAtTimeScale0AndWhileDeactivated) {
    Session session(kScenario);
    // Both waits last 60 s, longer than the 40 s after which the blast is removed, so a timer that
    // kept running in either state would leave nothing to dump.
    const RunResult run = session.play("frames 1\nactivate /Blast\nseconds 2\ntimescale 0\ndump /Blast\n"
                                       "seconds 60\ndump /Blast /Blast/Wave\ntimescale 1\ndeactivate /Blast\n"
                                       "seconds 60\nactivate /Blast\nframes 1\ndump /Blast\n",
                                       "Nuke");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto blast = run.dumps("/Blast");
    ASSERT_EQ(blast.size(), 3u) << "still there after a minute at time scale 0 and a minute switched off";
    const json held = fieldOf(blast[0], "Nuclear_bomb", "CurrentDuration");
    EXPECT_EQ(fieldOf(blast[1], "Nuclear_bomb", "CurrentDuration"), held);
    EXPECT_EQ(fieldOf(blast[1], "Nuclear_bomb", "finalShockSizeF"),
              fieldOf(blast[0], "Nuclear_bomb", "finalShockSizeF"));
    // One frame runs after the reactivation, so exactly 1/60 s is added to the held value.
    EXPECT_NEAR(fieldOf(blast[2], "Nuclear_bomb", "CurrentDuration").get<double>(),
                held.get<double>() + 1.0 / 60, 1e-4)
        << "it goes on from where it stopped, not from a fresh start";
}

TEST(ShockWaves, PlayTheirSoundEachTimeAPlayerEntersAndForNobodyElse) {
    Session session(kScenario);
    // Walker enters at x = 20, leaves for x = 40 and enters again, which makes two sounds.
    // Stranger then enters too and must add none. The three frames after each move give the
    // contact time to be noticed.
    const RunResult run =
        session.play("frames 1\nplace /Walker 20 0 0\nframes 3\nplace /Walker 40 0 0\nframes 3\n"
                     "place /Walker 20 0 0\nframes 3\nplace /Stranger 20 0 1\nframes 3\n",
                     "Nuke");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.clips("play"), (std::vector<std::string>{"nuke", "nuke"}));
}

TEST(NukeBombs, DropOneCopyOfTheirTemplateWhereTheyArePerPressOfFire1) {
    Session session(kScenario);
    // The first count is 0 although the template exists, so the template itself is not counted and
    // the later 2 are both copies, one for each press.
    const RunResult run =
        session.play("frames 2\ncount /Bomb\nbutton Fire1\nframes 3\nbutton Fire1\ncount /Bomb\n"
                     "dump /Bomb[1]\n",
                     "Nuke");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0]["n"], 0);
    EXPECT_EQ(counts[1]["n"], 2);
    const json bomb = run.dump("/Bomb[1]");
    // The copy is expected to have the position and the 30 degree turn about the vertical axis of
    // the object that dropped it.
    EXPECT_EQ(bomb["position"], json::parse("[-5, 10, 3]"));
    EXPECT_NEAR(bomb["rotation"][1].get<double>(), 30, 1e-3);
}

TEST(NukeBombs, AnOnScreenInputButtonPressesFire1OncePerPressHoweverLongItIsHeld) {
    Session session(kScenario);
    // The Drop widget's centre, 60 units from the bottom-left corner of a 1280x720 screen.
    const RunResult run = session.play(
        "frames 2\ndown 60 660\nframes 30\nup\nframes 2\ncount /Bomb\ntap 60 660\nframes 2\ncount /Bomb\n",
        "Nuke");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0]["n"], 1);
    EXPECT_EQ(counts[1]["n"], 2);
}

} // namespace
