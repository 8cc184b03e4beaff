// The level-complete screen and the countdown, played through sandbox-run on the scenes of
// tests/scenarios/game_flow.

#include "session.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// Every Session in this file opens this scenario. The LevelComplete tests name their start scene
// in the second argument of play, while the countdown tests leave that argument out.
constexpr const char* kScenario = "game_flow";
// One frame runs before the dump so that the scene's start-up code has already acted on the
// preferences. The assertions can only look at objects dumped here, so a check on another object
// needs its path added to this list.
const char* kLook = "frames 1\ndump /Canvas/LevelFailed /Canvas/LevelComplete /FailedSound /CompleteSound "
                    "/Canvas/Coins /Canvas/Coins2 /Canvas/Star2 /Canvas/Star3\n";

TEST(LevelComplete, ResultScreenStarsCoinsAndLevelCounter) {
    // The rows are filled by position, so the order of the four flags matters: failed, complete,
    // star2, star3.
    const struct {
        const char* name;
        json before, after;
        // A true star in a failed row does not mean it was earned. Both stars stay active unless
        // the completed branch hides them: score 9 hides both, 10 to 15 hides only the third, and
        // 16 hides neither.
        bool failed, complete, star2, star3;
        const char* coins;
    } cases[] = {
        {"empty preferences: failed, nothing written", json::object(), json::object(), true, false, true,
         true, "0"},
        {"failed keeps the stored values",
         {{"levelStatus", 0}, {"levelCoins", 40}, {"Coins", 7}},
         {{"levelStatus", 0}, {"levelCoins", 40}, {"Coins", 7}},
         true,
         false,
         true,
         true,
         "0"},
        {"score 9: one star",
         {{"levelStatus", 1}, {"RemainingAgents", 9}},
         {{"levelStatus", 1}, {"RemainingAgents", 9}, {"level", 1}, {"Coins", 0}},
         false,
         true,
         false,
         false,
         "0"},
        {"score 10: two stars",
         {{"levelStatus", 1}, {"RemainingAgents", 10}, {"level", 3}},
         {{"levelStatus", 1}, {"RemainingAgents", 10}, {"level", 4}, {"Coins", 0}},
         false,
         true,
         true,
         false,
         "0"},
        {"score 15: two stars",
         {{"levelStatus", 1}, {"RemainingAgents", 15}},
         {{"levelStatus", 1}, {"RemainingAgents", 15}, {"level", 1}, {"Coins", 0}},
         false,
         true,
         true,
         false,
         "0"},
        {"score 16: three stars, coins booked, level 20 wraps",
         {{"levelStatus", 1}, {"RemainingAgents", 16}, {"level", 20}, {"levelCoins", 50}, {"Coins", 100}},
         {{"levelStatus", 1}, {"RemainingAgents", 16}, {"level", 1}, {"levelCoins", 50}, {"Coins", 150}},
         false,
         true,
         true,
         true,
         "50"},
        {"only 21 wraps",
         {{"levelStatus", 1}, {"level", 25}},
         {{"levelStatus", 1}, {"level", 26}, {"Coins", 0}},
         false,
         true,
         false,
         false,
         "0"},
        {"totals held at the int32 limit",
         {{"levelStatus", 1}, {"level", INT_MAX}, {"levelCoins", 5}, {"Coins", INT_MAX - 2}},
         {{"levelStatus", 1}, {"level", INT_MAX}, {"levelCoins", 5}, {"Coins", INT_MAX}},
         false,
         true,
         false,
         false,
         "5"},
    };
    // Each row gets its own Session, so preferences written by one case cannot reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(kScenario);
        s.setPrefs(c.before);
        const RunResult run = s.play(kLook, "LevelComplete");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The whole preference object is compared, so an extra key fails as surely as a wrong
        // value. With score 16, level 20 + 1 = 21 becomes 1 and coins 100 + 50 become 150, whereas
        // 25 goes on to 26. At the limit, INT_MAX - 2 + 5 would overflow, so INT_MAX is expected.
        EXPECT_EQ(s.prefs(), c.after);
        EXPECT_EQ(run.active("/Canvas/LevelFailed"), c.failed);
        EXPECT_EQ(run.active("/FailedSound"), c.failed);
        EXPECT_EQ(run.active("/Canvas/LevelComplete"), c.complete);
        EXPECT_EQ(run.active("/CompleteSound"), c.complete);
        EXPECT_EQ(run.active("/Canvas/Star2"), c.star2);
        EXPECT_EQ(run.active("/Canvas/Star3"), c.star3);
        // The label carries the coins of this level, not the total: "50" while the stored Coins
        // become 150. A failed level shows "0" even with 40 levelCoins stored.
        EXPECT_EQ(run.field("/Canvas/Coins", "Text", "text"), c.coins);
        EXPECT_EQ(run.field("/Canvas/Coins2", "Text", "text"), c.coins);
        // Comparing the full list also proves that exactly one clip was played.
        EXPECT_EQ(run.clips("play"), std::vector<std::string>{c.failed ? "alarm" : "fireworks"});
        EXPECT_TRUE(run.logLines().empty());
    }
}

TEST(LevelComplete, OtherResultsShowAndWriteNothing) {
    Session s(kScenario);
    // Status 2 is neither failed (0) nor complete (1), so no branch may touch the screen or the
    // preferences.
    s.setPrefs({{"levelStatus", 2}, {"level", 4}});
    const RunResult run = s.play(kLook, "LevelComplete");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(s.prefs(), (json{{"levelStatus", 2}, {"level", 4}}));
    EXPECT_FALSE(run.active("/Canvas/LevelFailed"));
    EXPECT_FALSE(run.active("/Canvas/LevelComplete"));
    EXPECT_TRUE(run.active("/Canvas/Star2"));
    // Failed and completed results both overwrite this label with a number, so a "-" shows that
    // nothing wrote to it.
    EXPECT_EQ(run.field("/Canvas/Coins", "Text", "text"), "-");
    EXPECT_TRUE(run.ofKind("audio").empty());
}

TEST(LevelComplete, BothButtonsShowLoadingAndReloadGameplay) {
    for (const char* button : {"/Canvas/Next", "/Canvas/Restart"}) {
        SCOPED_TRACE(button);
        Session s(kScenario);
        // With no level stored, completing the level writes 1 during the first frame. A second
        // booking caused by a button would turn it into 2, which the last check would catch.
        s.setPrefs({{"levelStatus", 1}});
        const RunResult run =
            s.play(std::string("frames 1\nclick ") + button + "\nframes 1\n", "LevelComplete");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto scenes = run.ofKind("scene");
        // The first event is the start scene and the second is the load caused by the click. This
        // must be an ASSERT because scenes[1] is read next.
        ASSERT_EQ(scenes.size(), 2u);
        EXPECT_EQ(scenes[1]["name"], "Gameplay");
        EXPECT_EQ(scenes[1]["buildIndex"], 1);
        EXPECT_EQ(s.prefs()["level"], 1) << "the buttons write nothing more";
    }
}

TEST(LevelComplete, LoadingIsShownBeforeTheReload) {
    Session s(kScenario);
    // The load takes place at the end of the next frame, so the old scene is still there to look at.
    const RunResult run = s.play(
        "frames 1\ncall /Result GameCompleteManager.NextLevel\ndump /Canvas/Loading\n", "LevelComplete");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.active("/Canvas/Loading"));
}

// ---- countdown --------------------------------------------------------------------------------------------

struct Tick {
    std::string text;
    bool active;
    // Game time at the moment of the dump, which lets the test measure the countdown's length in
    // game seconds.
    double gameTime;
};

// Takes every dump in the run without looking at its path, and reads the text from the object's
// first component. Scripts used with it must therefore dump only the countdown object.
std::vector<Tick> countdown(const RunResult& run) {
    std::vector<Tick> ticks;
    for (const auto& e : run.ofKind("dump"))
        ticks.push_back({e["components"][0]["fields"]["text"], e["active"], e["gameTime"]});
    return ticks;
}

TEST(Countdown, CountsThreeTwoOneZeroThenHidesItsObject) {
    // The run covers 185 frames of 1/60 s, about 3.08 s, which is enough to see the object vanish
    // after about 2.9 s and stay hidden for a few frames.
    std::string script = "frames 1\nactivate /Canvas/AdsCountdown\n";
    for (int k = 0; k < 185; ++k)
        script += "frames 1\ndump /Canvas/AdsCountdown\n";
    Session s(kScenario);
    const RunResult run = s.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Tick> ticks = countdown(run);
    ASSERT_EQ(ticks.size(), 185u);
    // The first dump is taken one frame after the activation, so one frame is subtracted to get
    // back to the moment it was switched on.
    const double activatedAt = ticks[0].gameTime - 1.0 / 60.0;

    std::vector<std::string> shown; // distinct texts while active, in order
    std::vector<int> frames;        // frames each text was shown
    // Starting at the size stands for "never hidden", which the later ASSERT_LT turns into a
    // failure.
    std::size_t hiddenAt = ticks.size();
    for (std::size_t k = 0; k < ticks.size(); ++k) {
        if (!ticks[k].active) {
            hiddenAt = k;
            break;
        }
        // A new entry opens only when the text changes. The first active tick always opens one, so
        // frames.back() below has an element to count in.
        if (shown.empty() || shown.back() != ticks[k].text) {
            shown.push_back(ticks[k].text);
            frames.push_back(0);
        }
        ++frames.back();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
    ASSERT_EQ(frames.size(), 4u);
    // The countdown starts at 3.4, so reaching 2.5 takes 0.9 s or 54 frames. The steps to 1.5 and
    // 0.5 take 60 frames each, and the sum of 174 frames is the 2.9 s checked below.
    EXPECT_NEAR(frames[0], 54, 1) << "3 until the time left falls below 2.5";
    EXPECT_NEAR(frames[1], 60, 1);
    EXPECT_NEAR(frames[2], 60, 1);
    EXPECT_EQ(frames[3], 1) << "0 for the single frame in which it fell below 0.5";
    ASSERT_LT(hiddenAt, ticks.size());
    // The tolerance of 0.04 s leaves room for two frames (0.033 s), since the object shows "0" for
    // one frame before it is hidden.
    EXPECT_NEAR(ticks[hiddenAt].gameTime - activatedAt, 2.9, 0.04);
    for (std::size_t k = hiddenAt; k < ticks.size(); ++k)
        EXPECT_FALSE(ticks[k].active);
}

TEST(Countdown, EveryActivationStartsAgainFromThree) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\nactivate /Canvas/AdsCountdown\nseconds 1.2\ndump /Canvas/AdsCountdown\n"
               "deactivate /Canvas/AdsCountdown\nseconds 0.5\nactivate /Canvas/AdsCountdown\n"
               "frames 1\ndump /Canvas/AdsCountdown\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Tick> ticks = countdown(run);
    ASSERT_EQ(ticks.size(), 2u);
    // After 1.2 s, 3.4 - 1.2 = 2.2 is left, shown as "2". Had the second activation carried on
    // from there, it would show "2" again instead of "3".
    EXPECT_EQ(ticks[0].text, "2");
    EXPECT_EQ(ticks[1].text, "3");
    // The expected value belongs to the second dump: one frame after the restart, 3.4 has lost
    // only 1/60.
    EXPECT_NEAR(run.field("/Canvas/AdsCountdown", "CountdwonTimer", "num").get<double>(), 3.4 - 1.0 / 60.0,
                1e-4);
}

} // namespace
