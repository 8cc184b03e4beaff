// GameManager's menus, pause, slow motion, sound switch, leaving the game and restarts, played through
// sandbox-run on the scenes of tests/scenarios/menus_consent (the advertising stand-in answers there with
// the units of its settings file).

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
// Enough frames for the controller's start-up requests to load (0.5 s of latency).
constexpr const char* kAdsLoaded = "frames 40\n";

// Builds one script line, newline included, so that calls can be joined with + in the order they
// should run. The separating space goes in only with an argument: call("SelectBtnPanel", "2") ends
// in "SelectBtnPanel 2", call("TimerIcon") in the bare method name.
std::string call(const std::string& op, const std::string& arg = "") {
    return "call /GameManager GameManager." + op + (arg.empty() ? "" : " " + arg) + "\n";
}

// Gathers one number per world event, so a test reads the k-th value as the state at the k-th
// "world" line of its script. Adding or removing such a line shifts the indexes the expectations
// use.
std::vector<double> worldValues(const RunResult& run, const char* key) {
    std::vector<double> values;
    for (const auto& w : run.ofKind("world"))
        values.push_back(w[key].get<double>());
    return values;
}

// Matches a whole line exactly, not a part of one, and says nothing about position. Tests that
// care about order search the list themselves.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The scene the run opens with is in this list too, so index 0 is the opening scene and index 1
// the first load after it.
std::vector<std::string> scenes(const RunResult& run) {
    std::vector<std::string> names;
    for (const auto& e : run.ofKind("scene"))
        names.push_back(e["name"].get<std::string>());
    return names;
}

// ---- pause and slow motion ------------------------------------------------------------------------------

TEST(SlowMotion, EachPressFlipsNormalTimeAndSetsTheScaleItHeld) {
    // With normalTime true the first press sets 0.15 and flips the field to false, the second
    // finds false and sets 1, the third sets 0.15 again. Starting from false gives the opposite
    // sequence.
    const struct {
        bool normalTime;
        std::vector<double> scales; // after each of three presses
    } cases[] = {{true, {0.15, 1, 0.15}}, {false, {1, 0.15, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normalTime);
        Session s(kScenario);
        // The press and its reading form one unit, so repeating the string three times yields
        // three scales to compare.
        const std::string press = call("TimerIcon") + "world\n";
        const RunResult run =
            s.play(std::string("frames 1\nset /GameManager GameManager.normalTime ") +
                   (c.normalTime ? "true" : "false") + "\n" + press + press + press + "dump /GameManager\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<double> scales = worldValues(run, "timeScale");
        ASSERT_EQ(scales.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(scales[k], c.scales[k], 1e-6) << "press " << k + 1;
        // Three flips, an odd number, leave the field at the opposite of its starting value.
        EXPECT_EQ(run.field("/GameManager", "GameManager", "normalTime"), !c.normalTime);
        EXPECT_TRUE(run.clips("oneshot").empty()) << "the switch plays no click";
    }
}

// The state runs through four readings: the switch takes the field from true to false at scale
// 0.15, pausing gives 0, resuming gives 1 without touching the field, and the last press finds
// false and so sets 1 again.
TEST(Pause, HoldsGameTimeAndSoundAndResumeRestoresNormalSpeed) {
    Session s(kScenario);
    // The wait for the advertisements matters: with an empty main slot, resuming asks for the D2
    // unit instead of showing the loaded interstitial, and the check on the show action would
    // fail.
    const RunResult run = s.play(
        std::string(kAdsLoaded) + "set /GameManager GameManager.normalTime true\n" + call("TimerIcon") +
        call("GamePaused") + "world\ndump /Canvas/PauseMenu\nseconds 2\nworld\n" + call("ResumeGame") +
        "world\ndump /Canvas/PauseMenu /GameManager\n" + call("TimerIcon") + "world\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto worlds = run.ofKind("world");
    ASSERT_EQ(worlds.size(), 4u);
    EXPECT_EQ(worlds[0]["timeScale"], 0.0);
    EXPECT_EQ(worlds[0]["volume"], 0.0);
    // The two readings are 2 seconds of run time apart. The script's "seconds" goes on at scale 0,
    // which is what lets the test see game time standing still.
    EXPECT_EQ(worlds[1]["gameTime"], worlds[0]["gameTime"]) << "no game time passes while paused";
    EXPECT_EQ(worlds[2]["timeScale"], 1.0) << "resuming from slow motion runs at normal speed";
    EXPECT_EQ(worlds[2]["volume"], 1.0);
    EXPECT_EQ(worlds[3]["timeScale"], 1.0) << "normalTime stayed false, so the switch leaves normal speed";
    const auto menus = run.dumps("/Canvas/PauseMenu");
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_TRUE(menus[0]["active"].get<bool>());
    EXPECT_FALSE(menus[1]["active"].get<bool>());
    // This dump was taken after the resume and before the last press, so it shows the value that
    // press starts from.
    EXPECT_EQ(run.field("/GameManager", "GameManager", "normalTime"), false);
    EXPECT_TRUE(contains(run.adActions(), "show interstitial test/interstitial"))
        << "resume shows an interstitial";
    EXPECT_TRUE(run.clips("oneshot").empty()) << "pause and resume play no click";
}

// The stored choice and the current volume can differ: resuming sets the volume to 1 while the
// preference still says off, and the choice takes hold again when the scene next starts.
TEST(SoundSwitch, StoresTheChoiceAndResumeIsAudibleUntilTheNextStart) {
    Session s(kScenario);
    const RunResult run = s.play(
        "frames 1\n" + call("SoundOff") + "world\nprefs\ndump /Canvas/SoundOn /Canvas/SoundOff\n" +
        call("GamePaused") + call("ResumeGame") + "world\n" + call("RestartSameLevel") + "frames 2\nworld\n" +
        call("SoundOn") + "world\ndump /Canvas/SoundOn /Canvas/SoundOff\nprefs\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // In order: 0 after SoundOff, 1 after pause and resume, 0 once the restarted scene has read
    // the stored choice, 1 after SoundOn.
    EXPECT_EQ(worldValues(run, "volume"), (std::vector<double>{0, 1, 0, 1}));
    const auto prefs = run.ofKind("prefs");
    ASSERT_EQ(prefs.size(), 2u);
    EXPECT_EQ(prefs[0]["values"]["SoundOff"], 1);
    EXPECT_EQ(prefs[1]["values"]["SoundOff"], 0);
    const auto on = run.dumps("/Canvas/SoundOn"), off = run.dumps("/Canvas/SoundOff");
    EXPECT_FALSE(on[0]["active"].get<bool>());
    EXPECT_TRUE(off[0]["active"].get<bool>());
    EXPECT_TRUE(on[1]["active"].get<bool>());
    EXPECT_FALSE(off[1]["active"].get<bool>());
    EXPECT_EQ(run.ofKind("audio").front()["frame"], 1) << "SoundOff clicks before the volume drops";
}

// ---- panels and the interface ---------------------------------------------------------------------------

TEST(Panels, SelectBtnPanelShowsOnlyThatPanelAndAWrongNumberIsReported) {
    const std::vector<std::string> panels = {"/Canvas/GameplayUi/Panel1", "/Canvas/GameplayUi/Panel2",
                                             "/Canvas/GameplayUi/Panel3"};
    // Panel numbers count from 1 and the index into the list from 0, so number 2 shows index 1.
    // The numbers 0 and 4 lie just outside the two ends of the three panels.
    const struct {
        int num;
        int shown; // index into panels, -1 for none
    } cases[] = {{2, 1}, {3, 2}, {1, 0}, {4, -1}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.num);
        Session s(kScenario);
        const RunResult run = s.play("frames 1\n" + call("SelectBtnPanel", std::to_string(c.num)) +
                                     "dump /Canvas/GameplayUi/ThreeBtnPanel " + panels[0] + " " + panels[1] +
                                     " " + panels[2] + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Checked for the wrong numbers as well: the category panel closes and the click sounds
        // even when there is no panel to open.
        EXPECT_FALSE(run.active("/Canvas/GameplayUi/ThreeBtnPanel"));
        // For a wrong number shown is -1, which no k equals, so all three panels are expected to
        // be hidden.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(run.active(panels[std::size_t(k)]), k == c.shown) << panels[std::size_t(k)];
        EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"click"});
        const auto lines = run.logLinesBesideAds();
        if (c.shown < 0) {
            EXPECT_EQ(lines,
                      std::vector<std::string>{"GameManager.SelectBtnPanel: panel " + std::to_string(c.num) +
                                               " is not an entry of btnPanel (size 3)"});
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
    }
}

TEST(Panels, TheCategoryGravityAndEyeSwitchesShowAndHideTheirObjects) {
    Session s(kScenario);
    // Selecting a panel first hides the category panel, which gives ShowBtnPanel something to
    // bring back. Without that step the check would not show that the call did anything.
    const RunResult run = s.play("frames 1\n" + call("SelectBtnPanel", "1") + call("ShowBtnPanel") +
                                 call("ShowUpperPanel") + call("DisableAllGameplayBtns") +
                                 "dump /Canvas/GameplayUi/ThreeBtnPanel /Canvas/UpperPanel /GameManager "
                                 "/Canvas/GameplayUi/RestartBtn /Canvas/GameplayUi/EyeIcon\n" +
                                 call("EnableAllGameplayBtns") +
                                 "dump /Canvas/GameplayUi/RestartBtn /Canvas/GameplayUi/EyeIcon\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.active("/Canvas/GameplayUi/ThreeBtnPanel"));
    EXPECT_TRUE(run.active("/Canvas/UpperPanel")) << "start-up hid it; ShowUpperPanel shows it again";
    EXPECT_EQ(run.field("/GameManager", "GameManager", "upperPanelActive"), true);
    // Entry 0 of both lists is the state after DisableAllGameplayBtns, entry 1 the state after
    // EnableAllGameplayBtns. The eye icon is the opposite of the restart button in both.
    const auto restart = run.dumps("/Canvas/GameplayUi/RestartBtn"),
               eye = run.dumps("/Canvas/GameplayUi/EyeIcon");
    EXPECT_FALSE(restart[0]["active"].get<bool>());
    EXPECT_TRUE(eye[0]["active"].get<bool>());
    EXPECT_TRUE(restart[1]["active"].get<bool>());
    EXPECT_FALSE(eye[1]["active"].get<bool>());
    EXPECT_EQ(run.clips("oneshot").size(), 5u) << "every one of them clicks";
}

TEST(MainMenu, StartGameplayHidesTheBannerOnceThereIsOne) {
    // After one frame no banner has loaded, so there is nothing to hide. At 60 frames a second, 40
    // frames are about 0.67 s, longer than the 0.5 s of latency.
    const struct {
        const char* wait;
        bool bannerHidden;
    } cases[] = {{"frames 1\n", false}, {kAdsLoaded, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        Session s(kScenario);
        const RunResult run = s.play(std::string(c.wait) + call("StartGameplay") +
                                     "dump /Canvas/MainMenu /Canvas/GameplayUi\n" + call("BackToMainmenu") +
                                     "dump /Canvas/MainMenu /Canvas/GameplayUi\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(contains(run.adActions(), "hide banner test/banner"), c.bannerHidden);
        const auto menu = run.dumps("/Canvas/MainMenu"), play = run.dumps("/Canvas/GameplayUi");
        EXPECT_FALSE(menu[0]["active"].get<bool>());
        EXPECT_TRUE(play[0]["active"].get<bool>());
        EXPECT_TRUE(menu[1]["active"].get<bool>());
        EXPECT_FALSE(play[1]["active"].get<bool>());
        // One click comes from StartGameplay and one from BackToMainmenu.
        EXPECT_EQ(run.clips("oneshot").size(), 2u);
    }
}

// ---- restarts ---------------------------------------------------------------------------------------------

TEST(Restart, EachRestartFromThePauseMenuReloadsAtNormalSpeedWithItsEnvironmentAndInterface) {
    // All three start from a stored level of 2, the space station. The first case replaces it with
    // 1, the classroom, while the other two keep it. RestartGame is the one that comes back to the
    // main menu instead of the gameplay interface.
    const struct {
        std::string op;
        std::string environment;
        bool gameplayUi;
        int myLevel;
    } cases[] = {
        {call("SelectLevelRestartGame", "1"), "/Classroom", true, 1},
        {call("RestartSameLevel"), "/SpaceStation", true, 2},
        {call("RestartGame"), "/SpaceStation", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        Session s(kScenario);
        // Stored before the run begins, so the first start already finds level 2 and the restarts
        // that keep the level have a value other than the default to preserve.
        s.setPrefs({{"MyLevel", 2}});
        // The first world and Loading readings follow the restart with no frame between, so they
        // see the old scene before it is replaced. The two frames after them let the load
        // complete, and the last dump sees the new scene.
        const RunResult run =
            s.play(std::string(kAdsLoaded) + call("StartGameplay") + call("GamePaused") + c.op +
                   "world\ndump /Canvas/Loading\nframes 2\nworld\n"
                   "dump /Jail /Classroom /SpaceStation /Canvas/MainMenu /Canvas/GameplayUi\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto worlds = run.ofKind("world");
        EXPECT_EQ(worlds[0]["timeScale"], 1.0) << "restored before the load";
        EXPECT_EQ(worlds[0]["volume"], 1.0);
        EXPECT_TRUE(run.active("/Canvas/Loading")) << "the overlay shows until the new scene replaces it";
        EXPECT_EQ(scenes(run), (std::vector<std::string>{"Gameplay", "Gameplay"}));
        for (const std::string env : {"/Jail", "/Classroom", "/SpaceStation"})
            EXPECT_EQ(run.active(env), env == c.environment) << env;
        EXPECT_EQ(run.active("/Canvas/GameplayUi"), c.gameplayUi);
        EXPECT_EQ(run.active("/Canvas/MainMenu"), !c.gameplayUi);
        EXPECT_EQ(s.prefs()["MyLevel"], c.myLevel);
        // A missing key counts as 0 here, so the check holds whether the start clears the
        // preference or removes it.
        EXPECT_EQ(s.prefs().value("DirectPlay", 0), 0) << "the new start consumed DirectPlay";

        // The interstitial is asked for in the restart's own handler, before the load completes.
        const auto ads = run.ofKind("ad");
        const auto shown =
            std::find_if(ads.begin(), ads.end(), [](const json& e) { return e["event"] == "show"; });
        ASSERT_NE(shown, ads.end());
        EXPECT_EQ((*shown)["unit"], "test/interstitial");
        // Frames are whole numbers, so being below the load's frame plus one allows the same frame
        // or an earlier one.
        EXPECT_LT((*shown)["frame"].get<int>(), run.ofKind("scene")[1]["frame"].get<int>() + 1);
    }
}

// Four starts are observed after the opening one: RestartSameLevel leads into play, a plain load
// to the main menu, SelectLevelRestartGame into play again, and RestartGame to the main menu.
TEST(Restart, DirectPlayCarriesOneRestartIntoPlayAndTheNextStartShowsTheMainMenu) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\n" + call("RestartSameLevel") +
               "frames 2\ndump /Canvas/GameplayUi /Canvas/MainMenu\nprefs\n"
               "load Gameplay\nframes 1\ndump /Canvas/GameplayUi /Canvas/MainMenu\n" +
               call("SelectLevelRestartGame", "0") + "frames 2\ndump /Canvas/GameplayUi /Jail\n" +
               call("RestartGame") + "frames 2\ndump /Canvas/GameplayUi /Jail\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<bool> inPlay;
    for (const auto& d : run.dumps("/Canvas/GameplayUi"))
        inPlay.push_back(d["active"].get<bool>());
    EXPECT_EQ(inPlay, (std::vector<bool>{true, false, true, false}));
    // Read two frames after the restart, when the new scene has already used the preference up.
    // That is why the plain load that follows does not lead into play.
    EXPECT_EQ(run.ofKind("prefs")[0]["values"]["DirectPlay"], 0);
    // Both dumps come after level 0 was selected, so the second one shows that RestartGame keeps
    // the level although it returns to the main menu.
    for (const auto& d : run.dumps("/Jail"))
        EXPECT_TRUE(d["active"].get<bool>());
}

TEST(Restart, WithTheMainSlotStillEmptyRestartsAndResumeAskForTheD2Interstitial) {
    // Both operations must take the same path when the main slot is empty, so each gets its own
    // session with nothing loaded.
    for (const std::string& op : {call("RestartGame"), call("ResumeGame")}) {
        SCOPED_TRACE(op);
        Session s(kScenario);
        // After the first frame the controller has started but the network has not finished starting, so
        // nothing is in the main slot yet.
        const RunResult run = s.play("frames 1\n" + op + "frames 1\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto lines = run.logLines();
        EXPECT_TRUE(contains(lines, "Requesting D2 Interstitial ad."));
        // The D2 request takes the place of the "not ready" message, so seeing both would mean the
        // wrong branch ran.
        EXPECT_FALSE(contains(lines, "Interstitial ad is not ready yet."));
        // Being first among the advertising actions shows that this request went out ahead of the
        // loads for the other units.
        EXPECT_EQ(run.adActions().front(), "load interstitial test/d2");
    }
}

// The run opens in PlainGameplay, but RestartSameLevel loads Gameplay, which does have a
// controller. Advertising events are therefore expected, and their frames tell which scene they
// belong to.
TEST(Restart, WithoutAnAdvertisingControllerEveryStepButTheAdvertisementRuns) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\n" + call("StartGameplay") + call("GamePaused") + call("ResumeGame") +
                   call("RestartSameLevel") + "dump /Canvas/Loading\nframes 2\ndump /Canvas/GameplayUi\n",
               "PlainGameplay");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"PlainGameplay", "Gameplay"}));
    EXPECT_TRUE(run.dumps("/Canvas/Loading")[0]["active"].get<bool>());
    EXPECT_TRUE(run.active("/Canvas/GameplayUi"));
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
    for (const auto& e : run.ofKind("ad"))
        EXPECT_GT(e["frame"].get<int>(), run.ofKind("scene")[1]["frame"].get<int>())
            << "only the reloaded scene's controller advertises";
}

// ---- leaving the game
// --------------------------------------------------------------------------------------

TEST(ExitGame, TheQuitSceneEndsTheRunAfter2_5sOfGameTime) {
    // The delay is counted in game time, so slow motion stretches it: 2.5 s at scale 0.15 take 2.5
    // / 0.15, about 16.7 s of run time. The 30 seconds played leave room for both cases.
    const struct {
        const char* setup;
        double unscaled; // seconds from the quit scene's load to the quit
    } cases[] = {{"", 2.5},
                 {"set /GameManager GameManager.normalTime true\ncall /GameManager GameManager.TimerIcon\n",
                  2.5 / 0.15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unscaled);
        Session s(kScenario);
        const RunResult run = s.play(std::string("frames 1\n") + c.setup + call("ExitGame") + "seconds 30\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_EQ(scenes(run), (std::vector<std::string>{"Gameplay", "Quit"}));
        ASSERT_EQ(run.ofKind("quit").size(), 1u);
        const json loaded = run.ofKind("scene")[1], quit = run.ofKind("quit")[0];
        // Measured from the load of the quit scene, not from the ExitGame call, with one frame of
        // tolerance. Game time must give 2.5 s in both cases; the run time on the next line
        // differs between them.
        EXPECT_NEAR(quit["gameTime"].get<double>() - loaded["gameTime"].get<double>(), 2.5, 1.0 / 60);
        EXPECT_NEAR(quit["time"].get<double>() - loaded["time"].get<double>(), c.unscaled, 1.0 / 60);
        // The single click is ExitGame's own; the slow-motion switch in the second case is silent.
        EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"click"});
    }
}

// ---- the attack a reward unlocks --------------------------------------------------------------------------

TEST(RewardedButton, AskForAnAdvertisementThenItsRewardUnlocksTheAttack) {
    // The button is pressed twice: the first press finds the slot empty and sends the requests,
    // the second, a second later, shows the loaded advertisement. Closing it brings the reward,
    // which enables the attack and hides the advertisement button.
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\n" + call("WatchAdForAttack5") + "seconds 1\n" + call("WatchAdForAttack5") +
               "frames 1\nads close\nframes 2\n"
               "dump /Canvas/GameplayUi/Attack5 /Canvas/GameplayUi/AdBtn\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = run.logLines();
    const auto requested = std::find(lines.begin(), lines.end(), "Requesting Rewarded ad.");
    ASSERT_NE(requested, lines.end());
    ASSERT_LT(requested + 2, lines.end());
    EXPECT_EQ(*(requested + 1), "Requesting Secondary_Reward ad.") << "both rewarded slots are asked for one";
    EXPECT_EQ(*(requested + 2), "Rewarded ad is not ready yet.") << "the first press finds none ready";
    EXPECT_TRUE(contains(run.adActions(), "show rewarded test/rewarded"));
    EXPECT_EQ(run.field("/Canvas/GameplayUi/Attack5", "Button", "interactable"), true);
    EXPECT_FALSE(run.active("/Canvas/GameplayUi/AdBtn"));
}

// The advertisement is still open when the scene is loaded again, so its reward belongs to a press
// made in the scene that is gone. The new scene must keep its attack locked and its advertisement
// button visible.
TEST(RewardedButton, ARewardThatArrivesAfterTheSceneWasReloadedChangesNothing) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\n" + call("WatchAdForAttack5") + "seconds 1\n" + call("WatchAdForAttack5") +
               "load Gameplay\nframes 1\nads close\nframes 2\n"
               "dump /Canvas/GameplayUi/Attack5 /Canvas/GameplayUi/AdBtn\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Shows that the reward really arrived. Without this line the unchanged buttons below could
    // just as well mean that no reward was ever given.
    EXPECT_TRUE(contains(run.logLines(), "User earned Reward ad reward: 10"));
    EXPECT_EQ(run.field("/Canvas/GameplayUi/Attack5", "Button", "interactable"), false);
    EXPECT_TRUE(run.active("/Canvas/GameplayUi/AdBtn"));
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

} // namespace
