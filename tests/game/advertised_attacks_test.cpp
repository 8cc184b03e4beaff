// The UFO and black-hole buttons behind an advertisement break, played through sandbox-run on the scenes of
// tests/scenarios/menus_consent: the countdown, the waits of 3 s and 4.3 s of game time, the secondary
// interstitial they ask for, and the arming whatever the advertising network does.

#include "session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

constexpr const char* kScenario = "menus_consent";
// Ends in a newline, as the two calls below do: the scripts are built by plain concatenation, and
// without it two commands would merge into one.
constexpr const char* kAdsLoaded = "frames 40\n";
constexpr const char* kUfo = "call /GameManager GameManager.Category2Attack4\n";
constexpr const char* kBlackHole = "call /GameManager GameManager.Category3Attack3\n";

// Compares whole lines, not parts of them. When the wording of a log message changes, an
// EXPECT_TRUE on it fails but an EXPECT_FALSE goes on passing, so look for both kinds.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

long occurrences(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

// The attack flag in each dump of the targeting object, in order.
std::vector<bool> flags(const RunResult& run, const std::string& flag) {
    std::vector<bool> values;
    // Adds one value per dump that holds a MousePosition, so comparing the result with a vector
    // also checks how many dumps were made.
    for (const auto& d : run.dumps("/Targeting"))
        for (const auto& c : d["components"])
            if (c["type"] == "MousePosition") values.push_back(c["fields"][flag].get<bool>());
    return values;
}

TEST(UfoButton, TheFirstPressArmsAfterTheBreakAndLaterPressesArmAtOnce) {
    Session s(kScenario);
    // The dumps of /Targeting fall 0 s, 2.95 s and 3.05 s after the press, on both sides of the 3
    // s wait, which gives {false, false, true} below. The second press comes after the last of
    // them and is judged by /GameManager.
    const RunResult run =
        s.play(std::string(kAdsLoaded) + kUfo + "dump /Canvas/AdsCountdown /GameManager /Targeting\n" +
               "seconds 2.95\ndump /Targeting\nseconds 0.1\ndump /Targeting /GameManager\n" + kUfo +
               "dump /GameManager\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.dumps("/Canvas/AdsCountdown")[0]["active"].get<bool>());
    // Index 0 is the dump right after the first press, so the counter goes up with the press
    // itself and not with the arming.
    EXPECT_EQ(run.dumps("/GameManager")[0]["components"][0]["fields"]["i"], 1);
    EXPECT_EQ(flags(run, "attack9Selected"), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(run.field("/GameManager", "GameManager", "isUfoEnabled"), true);
    EXPECT_EQ(run.field("/GameManager", "GameManager", "isGunEnabled"), true);
    EXPECT_EQ(run.field("/GameManager", "GameManager", "i"), 1) << "raised once, never again";

    // The press asks for the secondary interstitial; the break 3 s later shows it.
    const auto lines = run.logLines();
    EXPECT_TRUE(contains(lines, "Requesting Secondary_Interstitial ad."));
    const auto ads = run.ofKind("ad");
    const auto shown =
        std::find_if(ads.begin(), ads.end(), [](const json& e) { return e["event"] == "show"; });
    ASSERT_NE(shown, ads.end());
    EXPECT_EQ((*shown)["unit"], "test/secondary");
    // No frame runs between the call and this dump, so its gameTime is the moment of the press.
    // The check below allows an error of one frame.
    const double pressedAt = run.dumps("/GameManager")[0]["gameTime"].get<double>();
    EXPECT_NEAR((*shown)["gameTime"].get<double>() - pressedAt, 3.0, 1.0 / 60);

    // One click at the first press, one from arming after the break, two at the second press.
    EXPECT_EQ(run.clips("oneshot").size(), 4u);
}

TEST(UfoButton, EveryLoadOfTheSceneAdvertisesItsFirstPressAgain) {
    Session s(kScenario);
    // The 3.1 s let attack 9 arm before the level restarts. Had the counter outlived the restart,
    // the second press would arm at once, as in the test above, and attack9Selected would be true.
    const RunResult run = s.play(std::string(kAdsLoaded) + kUfo +
                                 "seconds 3.1\ncall /GameManager GameManager.RestartSameLevel\nframes 2\n" +
                                 kUfo + "dump /Canvas/AdsCountdown /GameManager /Targeting\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.active("/Canvas/AdsCountdown"));
    EXPECT_EQ(run.field("/GameManager", "GameManager", "i"), 1);
    EXPECT_EQ(run.field("/Targeting", "MousePosition", "attack9Selected"), false) << "waiting for its break";
}

TEST(BlackHoleButton, ArmsAttack13After4_3sAndTheArmedAttackStaysUsableUntilThen) {
    Session s(kScenario);
    // The dumps at 4.25 s and 4.35 s enclose the 4.3 s wait. Attack 1 is chosen first so that they
    // also show it selected during the wait and cleared when attack 13 takes over.
    const RunResult run =
        s.play(std::string(kAdsLoaded) + "call /GameManager GameManager.Category1Attack1\n" + kBlackHole +
               "seconds 4.25\ndump /Targeting\nseconds 0.1\ndump /Targeting\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(flags(run, "attack1Selected"), (std::vector<bool>{true, false}));
    EXPECT_EQ(flags(run, "attack13Selected"), (std::vector<bool>{false, true}));
    EXPECT_TRUE(contains(run.adActions(), "show interstitial test/secondary"));
}

TEST(BlackHoleButton, TwoPressesWithinTheWaitArmTwiceAndAskForTwoBreaks) {
    Session s(kScenario);
    // The presses come at 0 s and 1 s, so arming is due at 4.3 s and 5.3 s. After the dump at 4.4
    // s the flag is cleared by hand; otherwise it would be true at 5.4 s even without a second
    // arming.
    const RunResult run =
        s.play(std::string(kAdsLoaded) + kBlackHole + "seconds 1\n" + kBlackHole +
               "seconds 3.4\ndump /Targeting\nset /Targeting MousePosition.attack13Selected false\n"
               "seconds 1\ndump /Targeting\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(flags(run, "attack13Selected"), (std::vector<bool>{true, true}));
    const auto lines = run.logLines();
    EXPECT_EQ(occurrences(lines, "Requesting Secondary_Interstitial ad."), 1)
        << "the slot is not empty any more";
    // The first break shows the secondary interstitial; it is no longer loaded at the second.
    EXPECT_EQ(occurrences(run.adActions(), "show interstitial test/secondary"), 1);
    EXPECT_EQ(occurrences(lines, "Secondary_Interstitial ad is not ready yet."), 1);
    EXPECT_FALSE(contains(lines, "Requesting H2_Interstitial ad."));
}

TEST(BlackHoleButton, ItsWaitsStandStillWhileTheGameIsPaused) {
    Session s(kScenario);
    // Without the pause, 1 + 3.2 = 4.2 s have passed at the first dump and 4.4 s at the second. If
    // the 10 s counted, the first dump would already show the attack armed.
    const RunResult run = s.play(std::string(kAdsLoaded) + kBlackHole +
                                 "seconds 1\ncall /GameManager GameManager.GamePaused\nseconds 10\n"
                                 "call /GameManager GameManager.ResumeGame\nseconds 3.2\ndump /Targeting\n"
                                 "seconds 0.2\ndump /Targeting\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(flags(run, "attack13Selected"), (std::vector<bool>{false, true}));
}

// Whatever the network does, and with no controller at all, both buttons arm on time.
TEST(AdvertisedButtons, ArmOnTimeWithoutFillAndWithoutAController) {
    const struct {
        std::string name, scene, stage;
        bool controller;
    } cases[] = {{"no fill", "Gameplay", "ads nofill\n", true},
                 {"no controller", "PlainGameplay", "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(kScenario);
        // Both buttons are pressed with no time between them. At 3.05 s attack 9 alone is armed;
        // at 4.35 s attack 13 has replaced it, so the two flags swap.
        const RunResult run = s.play(c.stage + kAdsLoaded + kUfo + kBlackHole +
                                         "seconds 3.05\ndump /Targeting\nseconds 1.3\ndump /Targeting\n",
                                     c.scene);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(flags(run, "attack9Selected"), (std::vector<bool>{true, false}));
        EXPECT_EQ(flags(run, "attack13Selected"), (std::vector<bool>{false, true}));
        const auto lines = run.logLines();
        if (c.controller) {
            EXPECT_EQ(occurrences(lines, "Secondary_Interstitial ad is not ready yet."), 2);
            EXPECT_FALSE(contains(lines, "Requesting H2_Interstitial ad."))
                << "the secondary slot holds an object";
            const auto actions = run.adActions();
            EXPECT_TRUE(std::none_of(actions.begin(), actions.end(),
                                     [](const std::string& a) { return a.starts_with("show "); }));
        } else {
            EXPECT_TRUE(run.ofKind("ad").empty());
            // The message after << is evaluated when the check fails, so front() is not called on
            // an empty vector.
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
    }
}

} // namespace
