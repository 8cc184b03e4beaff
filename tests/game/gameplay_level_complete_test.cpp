// The shipped Gameplay scene's level-complete path, played through sandbox-run: once every structure of
// the environment has broken, the result is stored and the level-complete screen shows its stars and
// coins; its buttons load the scene again, and the screen books what it showed.

#include "session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using game_test::fieldOf;
using game_test::gameplayPixel;
using game_test::Point;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

const std::string kResult = "/Canvas/LevelResult";
const std::string kComplete = kResult + "/Panel/Complete";
const std::string kStart = "frames 3\n"; // the stored environment and DirectPlay open the gameplay interface

json watch(const RunResult& run) {
    return run.dump("/Jail")["components"][0]["fields"];
}

/// The jail's structures, as its watch found them, and for each the world position of its intact model
/// (inside the structure's hit volume).
std::vector<std::pair<std::string, json>> jailStructures() {
    Session s(Session::ProjectData{});
    s.setPrefs({{"MyLevel", 0}, {"DirectPlay", 1}});
    const RunResult first = s.play(kStart + "dump /Jail\n");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const json found = watch(first)["structures"];
    std::vector<std::string> paths;
    for (const auto& ref : found) {
        const std::string path = ref.get<std::string>();
        paths.push_back(path.substr(0, path.find('#')));
    }
    std::string script = kStart;
    for (const std::string& path : paths)
        script += "dump " + path + "/Intact\n";
    const RunResult parts = s.play(script);
    EXPECT_EQ(parts.exitCode, 0) << parts.err;
    std::vector<std::pair<std::string, json>> placed;
    for (const std::string& path : paths)
        placed.emplace_back(path, parts.dump(path + "/Intact")["position"]);
    return placed;
}

/// Script lines that break every structure of the jail: one pistol shot, held still, is put in each
/// structure in turn, each on its last health.
std::string breakEverything() {
    static const auto structures = jailStructures();
    EXPECT_EQ(structures.size(), 14u);
    std::string script;
    for (const auto& [path, at] : structures)
        script += "set " + path + " OnTriggerEnablePieces.health 1\n";
    script += "click /Canvas/GameplayUi/Bottom/Tabs/Guns\nclick /Canvas/GameplayUi/Bottom/Guns/Pistol\ntap " +
              gameplayPixel(Point{3, 0, 6}) + "\n";
    // Its flight runs at half speed: four frames hold a physics step at least.
    script += "set /PistolShot ObjLerp.lerpSpeed 0\n";
    for (const auto& [path, at] : structures)
        script +=
            "place /PistolShot " + at[0].dump() + " " + at[1].dump() + " " + at[2].dump() + "\nframes 4\n";
    return script + "frames 2\n";
}

const std::string kLook = "dump /Jail " + kResult + " " + kComplete + "/Star2 " + kComplete + "/Star3 " +
                          kComplete + "/Coins " + kComplete + "/Time /Canvas/GameplayUi /Targeting\nprefs\n";

TEST(GameplayLevelComplete, BreakingEveryStructureShowsTheResultWithStarsByTheTimeTaken) {
    const struct {
        const char* name;
        std::string wait;
        bool star2, star3;
        int score, coins;
        std::string time;
    } cases[] = {
        // 14 structures at 5 coins and 5 coins a point; a point goes every 30 s of play.
        {"at once: three stars", "", true, true, 20, 170, "0:0"},
        {"after 200 s: two stars", "seconds 200\n", true, false, 14, 140, "3:2"},
        {"after 330 s: one star", "seconds 330\n", false, false, 9, 115, "5:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(Session::ProjectData{});
        s.setPrefs({{"MyLevel", 0}, {"DirectPlay", 1}});
        const RunResult run = s.play(kStart + c.wait + breakEverything() + kLook + "click " + kResult +
                                     "/Panel/Next\nframes 2\ndump " + kResult + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto screens = run.dumps(kResult);
        ASSERT_EQ(screens.size(), 2u);
        EXPECT_TRUE(screens[0]["active"]) << "the screen comes up";
        EXPECT_EQ(watch(run)["brokenCount"], 14);
        const auto values = run.ofKind("prefs").at(0)["values"];
        EXPECT_EQ(values["levelStatus"], 1);
        EXPECT_EQ(values["RemainingAgents"], c.score);
        EXPECT_EQ(values["levelCoins"], c.coins);
        EXPECT_EQ(values["Coins"], c.coins) << "booked by the screen";
        EXPECT_EQ(values["level"], 1);
        const auto star2 = run.dumps(kComplete + "/Star2"), star3 = run.dumps(kComplete + "/Star3");
        EXPECT_EQ(star2.at(0)["activeInHierarchy"].get<bool>(), c.star2);
        EXPECT_EQ(star3.at(0)["activeInHierarchy"].get<bool>(), c.star3);
        EXPECT_EQ(fieldOf(run.dumps(kComplete + "/Coins").at(0), "Text", "text"), std::to_string(c.coins));
        EXPECT_TRUE(fieldOf(run.dumps(kComplete + "/Time").at(0), "Text", "text")
                        .get<std::string>()
                        .starts_with("14 structures broken in " + c.time));
        EXPECT_FALSE(run.dumps("/Canvas/GameplayUi").at(0)["active"]) << "the attack buttons go";
        EXPECT_FALSE(run.dumps("/Targeting").at(0)["active"]) << "and taps launch nothing";
        EXPECT_EQ(std::ranges::count(run.clips("play"), "fireworks"), 1) << "the screen's sound";
        // Next level: the scene loads again, without the screen.
        const auto scenes = run.ofKind("scene");
        ASSERT_EQ(scenes.size(), 2u);
        EXPECT_EQ(scenes[1]["name"], "Gameplay");
        EXPECT_FALSE(screens[1]["active"]);
        EXPECT_EQ(s.prefs()["Coins"], c.coins);
    }
}

TEST(GameplayLevelComplete, PlayAgainStartsTheLevelAfreshAndTheNextCompletionBooksMore) {
    Session s(Session::ProjectData{});
    s.setPrefs({{"MyLevel", 0}, {"DirectPlay", 1}});
    const RunResult run =
        s.play(kStart + breakEverything() + "click " + kResult + "/Panel/Restart\nframes 3\ndump /Jail " +
               kResult + "\nclick /Canvas/MainMenu/Play\n" + breakEverything() + kLook);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.ofKind("scene").size(), 2u);
    const auto watches = run.dumps("/Jail"), screens = run.dumps(kResult);
    ASSERT_EQ(watches.size(), 2u);
    EXPECT_EQ(fieldOf(watches[0], "LevelCompleteWatch", "brokenCount"), 0) << "every structure stands again";
    EXPECT_FALSE(screens.at(0)["active"]);
    EXPECT_TRUE(screens.at(1)["active"]);
    const auto values = run.ofKind("prefs").at(0)["values"];
    EXPECT_EQ(values["Coins"], 340);
    EXPECT_EQ(values["level"], 2);
}

TEST(GameplayLevelComplete, ThePlayClockStandsStillInTheMainMenuAndWhilePaused) {
    Session s(Session::ProjectData{});
    s.setPrefs({{"MyLevel", 0}});
    const RunResult run = s.play("frames 3\nseconds 10\ndump /Jail\nclick /Canvas/MainMenu/Play\nseconds 4\n"
                                 "click /Canvas/GameplayUi/Pause\nseconds 10\ndump /Jail\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto d = run.dumps("/Jail");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(fieldOf(d[0], "LevelCompleteWatch", "elapsed"), 0);
    EXPECT_NEAR(fieldOf(d[1], "LevelCompleteWatch", "elapsed").get<double>(), 4, 0.05);
}

} // namespace
