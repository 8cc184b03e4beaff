// Game start-up, environments, gravity modes, sound cues, attack selection and the massive strike,
// played through sandbox-run on the scenes of tests/scenarios/game_flow.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// Calls the game's public operations by script and compares the state afterwards: which objects
// are shown, the world's gravity and volume, the stored preferences and the sounds requested. Each
// test starts from a fresh session, and most run one frame first so that start-up is over before
// the first call. An operation takes effect at once, so a dump or world report can follow it
// without a frame in between. Sound requests serve as evidence too: the number of clicks shows
// which operations ran as buttons, and the log shows where a handler broke off.
constexpr const char* kScenario = "game_flow";

const std::vector<std::string> kEnvironments = {"/Jail", "/Classroom", "/SpaceStation"};
// The position in this list is the gravity mode: 0 pulls down, 1 up, 2 not at all.
const std::vector<std::string> kMarkers = {"/Canvas/UpperPanel/Normal", "/Canvas/UpperPanel/Upward",
                                           "/Canvas/UpperPanel/None"};

// Writes one command for all paths. It yields one dump event per path in the order given, which
// lets callers find an object by its position in the group.
std::string dumpAll(const std::vector<std::string>& paths) {
    std::string line = "dump";
    for (const auto& p : paths)
        line += " " + p;
    return line + "\n";
}

// Held as a plain character pointer, so a test that appends to it has to wrap it in a string
// first.
const char* kStartAndLook =
    "frames 1\nworld\ndump /Jail /Classroom /SpaceStation /Canvas/MainMenu /Canvas/GameplayUi "
    "/Canvas/SoundOn /Canvas/SoundOff /Canvas/UpperPanel /Canvas/UpperPanel/Normal "
    "/Canvas/UpperPanel/Upward /Canvas/UpperPanel/None\n";

// ---- start-up ---------------------------------------------------------------------------------------------

TEST(GameStartUp, FirstRunWithEmptyPreferences) {
    Session s(kScenario);
    const RunResult run = s.play(kStartAndLook);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.active("/Jail"));
    EXPECT_FALSE(run.active("/Classroom"));
    EXPECT_FALSE(run.active("/SpaceStation"));
    EXPECT_TRUE(run.active("/Canvas/MainMenu"));
    EXPECT_FALSE(run.active("/Canvas/GameplayUi"));
    EXPECT_TRUE(run.active("/Canvas/SoundOn"));
    EXPECT_FALSE(run.active("/Canvas/SoundOff"));
    // The panel is hidden while its normal marker is shown: choosing a mode closes the panel, and
    // start-up chooses mode 0.
    EXPECT_FALSE(run.active("/Canvas/UpperPanel")) << "gravity mode 0 hides the gravity panel";
    EXPECT_TRUE(run.active("/Canvas/UpperPanel/Normal"));
    EXPECT_FALSE(run.active("/Canvas/UpperPanel/Upward"));
    EXPECT_FALSE(run.active("/Canvas/UpperPanel/None"));
    const json w = run.world();
    EXPECT_EQ(w["gravity"], json::array({0, -25, 0}));
    EXPECT_EQ(w["timeScale"], 1.0);
    EXPECT_EQ(w["volume"], 1.0);
    EXPECT_TRUE(run.logLines().empty());
    EXPECT_TRUE(run.clips("oneshot").empty()) << "the sound player starts after GameManager in this scene";
    // Falling back to a default for a missing key does not store that default.
    EXPECT_EQ(s.prefs(), json::object()) << "start-up writes nothing when DirectPlay is not 1";
}

TEST(GameStartUp, MyLevelPicksTheEnvironment) {
    const struct {
        int stored;
        std::string expected;
    } cases[] = {
        {0, "/Jail"}, {1, "/Classroom"}, {2, "/SpaceStation"}, {5, "/SpaceStation"}, {-1, "/SpaceStation"}};
    // Values outside the list are no error. Both 5 and -1 end at the last environment, just as 2
    // does.
    for (const auto& c : cases) {
        Session s(kScenario);
        s.setPrefs({{"MyLevel", c.stored}});
        const RunResult run = s.play(kStartAndLook);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (const auto& env : kEnvironments)
            EXPECT_EQ(run.active(env), env == c.expected) << "MyLevel " << c.stored << ", " << env;
    }
}

// The level comes from the stored MyLevel and not from the argument: 7 alone would have led to the
// space station. The jail shown by start-up stays on beside the classroom, so switching levels
// cleanly takes a reload.
TEST(GameStartUp, SelectLevelNeverSwitchesAnEnvironmentOff) {
    Session s(kScenario);
    const RunResult run = s.play("frames 1\nprefs MyLevel 1\ncall /GameManager GameManager.SelectLevel 7\n" +
                                 dumpAll(kEnvironments));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.active("/Jail"));
    EXPECT_TRUE(run.active("/Classroom"));
    EXPECT_FALSE(run.active("/SpaceStation"));
}

// The first start skips the menu and writes 0 back, so the second, on the same session, shows the
// menu again. MyLevel is left alone by this and still applies to both.
TEST(GameStartUp, DirectPlayIsConsumedByOneStart) {
    Session s(kScenario);
    s.setPrefs({{"DirectPlay", 1}, {"MyLevel", 1}});
    const RunResult first = s.play(kStartAndLook);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_FALSE(first.active("/Canvas/MainMenu"));
    EXPECT_TRUE(first.active("/Canvas/GameplayUi"));
    EXPECT_EQ(s.prefs(), (json{{"DirectPlay", 0}, {"MyLevel", 1}}));

    const RunResult second = s.play(kStartAndLook);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(second.active("/Canvas/MainMenu"));
    EXPECT_FALSE(second.active("/Canvas/GameplayUi"));
    EXPECT_TRUE(second.active("/Classroom"));
}

// Just the value 1 is acted on and reset. A 2 neither skips the menu nor gets overwritten.
TEST(GameStartUp, DirectPlayOtherThanOneIsIgnoredAndKept) {
    Session s(kScenario);
    s.setPrefs({{"DirectPlay", 2}});
    const RunResult run = s.play(kStartAndLook);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.active("/Canvas/MainMenu"));
    EXPECT_FALSE(run.active("/Canvas/GameplayUi"));
    EXPECT_EQ(s.prefs(), (json{{"DirectPlay", 2}}));
}

// Before the reload the script arms a gun attack, which shows the targeting object, and removes
// gravity. All of it must be gone afterwards, including the gravity, which belongs to the world
// and not to a scene object and so has to be set again by start-up.
TEST(GameStartUp, ReloadRunsStartUpAgainOnAFreshInstance) {
    Session s(kScenario);
    s.setPrefs({{"DirectPlay", 1}});
    const RunResult run = s.play("frames 1\n"
                                 "call /GameManager GameManager.Category2Attack1\n"
                                 "call /GameManager GameManager.SelectGravity 2\n"
                                 "load Gameplay\n"
                                 "frames 1\nworld\ndump /GameManager /Targeting /Canvas/MainMenu\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.world()["gravity"], json::array({0, -25, 0}));
    EXPECT_EQ(run.field("/GameManager", "GameManager", "isGunEnabled"), false);
    EXPECT_EQ(run.field("/Targeting", "MousePosition", "attack6Selected"), false);
    EXPECT_FALSE(run.active("/Targeting"));
    EXPECT_TRUE(run.active("/Canvas/MainMenu")) << "the first start consumed DirectPlay";
    EXPECT_EQ(run.ofKind("scene").size(), 2u);
}

TEST(GameStartUp, StoredSoundSwitchMutesAndCuesStayRequested) {
    Session s(kScenario);
    // A 7 shows that the switch does not have to be exactly 1 to mute, in contrast to DirectPlay.
    s.setPrefs({{"SoundOff", 7}});
    const RunResult run = s.play(std::string(kStartAndLook) + "call /Sound SoundManager.Nuke\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.world()["volume"], 0.0) << "volume 1 at step 1, then 0 from the stored switch";
    EXPECT_TRUE(run.active("/Canvas/SoundOff"));
    EXPECT_FALSE(run.active("/Canvas/SoundOn"));
    EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"nuke"}) << "muted cues are still played";
}

// Whether the start-up click is heard depends on who starts first. In the SoundFirst scene the
// sound player is ready when GameManager asks for the cue, in the usual scene it is not, and a
// request that finds no player is dropped without a log line.
TEST(GameStartUp, StartUpClickSoundsOnlyWhenThePlayerStartedFirst) {
    Session s(kScenario);
    const RunResult first = s.play("frames 2\nworld\n", "SoundFirst");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(first.clips("oneshot"), std::vector<std::string>{"click"});
    EXPECT_EQ(first.ofKind("audio")[0]["frame"], 0);
    EXPECT_EQ(first.world()["gravity"], json::array({0, -25, 0}));

    // The old scene's player is gone after a reload and the new one has not started yet when GameManager
    // starts: the cue is skipped, and the new player answers from then on.
    const RunResult reload =
        s.play("frames 1\nload Gameplay\nframes 1\ncall /Sound SoundManager.Click\n", "SoundFirst");
    ASSERT_EQ(reload.exitCode, 0) << reload.err;
    const auto audio = reload.ofKind("audio");
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(audio[0]["source"], "/Sound");
    EXPECT_EQ(audio[0]["frame"], 0) << "SoundFirst's start-up click";
    // Frame 2 belongs to the explicit request. Had start-up's click been kept until the new player
    // was ready, there would be three sounds in all.
    EXPECT_EQ(audio[1]["frame"], 2) << "only the explicit request after the reload";
    EXPECT_TRUE(reload.logLines().empty());
}

// The sound player exists here but has no audio source. Its fault is logged once and stays inside
// the cue: GameManager's start-up goes on to set the gravity and hide the panel.
TEST(GameStartUp, AFaultInsideACueDoesNotEndTheRequester) {
    Session s(kScenario);
    const RunResult run = s.play("frames 1\nworld\ndump /UpperPanel /Normal\n", "SoundWithoutSource");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.logLines(),
              std::vector<std::string>{"missing reference: SoundManager._audioSource on 'Sound'"});
    EXPECT_EQ(run.world()["gravity"], json::array({0, -25, 0}));
    EXPECT_FALSE(run.active("/UpperPanel"));
    EXPECT_TRUE(run.active("/Normal"));
}

TEST(GameStartUp, AnEmptyReferenceEndsOnlyThatHandler) {
    Session s(kScenario);
    // The reference is emptied before the first frame, so start-up itself meets the gap.
    const RunResult run = s.play("set /GameManager GameManager.soundOffBtn null\n"
                                 "frames 2\nworld\ndump /Jail /Canvas/UpperPanel\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.logLines(),
              std::vector<std::string>{"missing reference: GameManager.soundOffBtn on 'GameManager'"});
    EXPECT_FALSE(run.active("/Jail")) << "start-up ended at the sound switch";
    // The panel is still open because choosing the gravity mode, which closes it, comes after the
    // sound switch and was never reached.
    EXPECT_TRUE(run.active("/Canvas/UpperPanel"));
}

// ---- gravity ----------------------------------------------------------------------------------------------

TEST(Gravity, ModesShowOneMarkerAndSetTheWorldGravity) {
    Session s(kScenario);
    const RunResult run = s.play("frames 1\n"
                                 "activate /Canvas/UpperPanel\n"
                                 "call /GameManager GameManager.SelectGravity 1\nworld\n"
                                 "call /GameManager GameManager.SelectGravity 2\nworld\n" +
                                 dumpAll(kMarkers) + "dump /Canvas/UpperPanel\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto worlds = run.ofKind("world");
    ASSERT_EQ(worlds.size(), 2u);
    EXPECT_EQ(worlds[0]["gravity"], json::array({0, 5, 0}));
    EXPECT_EQ(worlds[1]["gravity"], json::array({0, 0, 0}));
    EXPECT_FALSE(run.active(kMarkers[0]));
    EXPECT_FALSE(run.active(kMarkers[1]));
    EXPECT_TRUE(run.active(kMarkers[2]));
    EXPECT_FALSE(run.active("/Canvas/UpperPanel"));
    // Each choice of a mode makes one click. Setting mode 2 left no trace of mode 1 but its sound.
    EXPECT_EQ(run.clips("oneshot"), (std::vector<std::string>{"click", "click"}));
}

// The button must have the same effect as calling the operation for mode 1. The two calls after it
// change gravity to a sideways pull without a click and without touching the markers, so the
// upward marker no longer matches the gravity in force.
TEST(Gravity, ButtonBindingAndSidewaysGravity) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\nactivate /Canvas/UpperPanel\nclick /Canvas/UpperPanel/UpwardButton\nworld\n"
               "call /GameManager GameManager.EnableOuterGravity\n"
               "call /GameManager GameManager.EnableMapSelection\nworld\n" +
               dumpAll(kMarkers));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto worlds = run.ofKind("world");
    ASSERT_EQ(worlds.size(), 2u);
    EXPECT_EQ(worlds[0]["gravity"], json::array({0, 5, 0}));
    EXPECT_EQ(worlds[1]["gravity"], json::array({-12, 0, -13}));
    EXPECT_TRUE(run.active(kMarkers[1])) << "the sideways gravity leaves the markers alone";
    EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"click"});
}

// The valid range follows the length of the list and is not fixed at three, so mode 2 fails once
// the list holds two markers. An invalid mode still switches off the markers in the list, because
// that happens before the mode is looked up; gravity and panel come later and stay as they were.
TEST(Gravity, ModeOutsideTheMarkersIsAConfigurationError) {
    const struct {
        const char* markers; // JSON list for gravityBtns
        int mode;
        const char* line;
    } cases[] = {
        {R"([{"ref": "/Canvas/UpperPanel/Normal"}, {"ref": "/Canvas/UpperPanel/Upward"}, {"ref": "/Canvas/UpperPanel/None"}])",
         3, "GameManager.SelectGravity: gravity mode 3 is not an index of gravityBtns (size 3)"},
        {R"([{"ref": "/Canvas/UpperPanel/Normal"}, {"ref": "/Canvas/UpperPanel/Upward"}, {"ref": "/Canvas/UpperPanel/None"}])",
         -1, "GameManager.SelectGravity: gravity mode -1 is not an index of gravityBtns (size 3)"},
        {R"([{"ref": "/Canvas/UpperPanel/Normal"}, {"ref": "/Canvas/UpperPanel/Upward"}])", 2,
         "GameManager.SelectGravity: gravity mode 2 is not an index of gravityBtns (size 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Session s(kScenario);
        const RunResult run =
            s.play("frames 1\ncall /GameManager GameManager.SelectGravity 1\n"
                   "activate /Canvas/UpperPanel\nactivate /Canvas/UpperPanel/None\n"
                   "set /GameManager GameManager.gravityBtns " +
                   std::string(c.markers) + "\ncall /GameManager GameManager.SelectGravity " +
                   std::to_string(c.mode) + "\nworld\n" + dumpAll(kMarkers) + "dump /Canvas/UpperPanel\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.logLines(), std::vector<std::string>{c.line});
        EXPECT_EQ(run.world()["gravity"], json::array({0, 5, 0})) << "gravity unchanged";
        EXPECT_TRUE(run.active("/Canvas/UpperPanel")) << "panel unchanged";
        EXPECT_FALSE(run.active(kMarkers[0]));
        EXPECT_FALSE(run.active(kMarkers[1]));
        // In the first two cases the third marker is in the list and goes dark. In the last it has
        // been left out, so nothing reaches it and it stays lit.
        EXPECT_EQ(run.active(kMarkers[2]), std::string(c.markers).find("None") == std::string::npos)
            << "markers outside the list are not touched";
    }
}

// Mode 3 is valid once the list has a fourth entry. It switches the markers and closes the panel
// like the others, but has no gravity of its own, so the upward pull of mode 1 stays in force.
TEST(Gravity, AFurtherMarkerShowsWithoutChangingGravity) {
    Session s(kScenario);
    const RunResult run = s.play(
        "frames 1\ncall /GameManager GameManager.SelectGravity 1\nactivate /Canvas/UpperPanel\n"
        "set /GameManager GameManager.gravityBtns [{\"ref\": \"/Canvas/UpperPanel/Normal\"}, {\"ref\": "
        "\"/Canvas/UpperPanel/Upward\"}, {\"ref\": \"/Canvas/UpperPanel/None\"}, {\"ref\": "
        "\"/Canvas/DragHandle\"}]\n"
        "call /GameManager GameManager.SelectGravity 3\nworld\n" +
        dumpAll(kMarkers) + "dump /Canvas/DragHandle /Canvas/UpperPanel\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.logLines().empty());
    EXPECT_EQ(run.world()["gravity"], json::array({0, 5, 0}));
    EXPECT_TRUE(run.active("/Canvas/DragHandle"));
    EXPECT_FALSE(run.active(kMarkers[1]));
    EXPECT_FALSE(run.active("/Canvas/UpperPanel"));
}

// ---- sound cues -------------------------------------------------------------------------------------------

TEST(SoundCues, EveryOneShotCuePlaysItsClipOnTheSharedSource) {
    // Pairs each operation with the clip it must request. Names need not match in spelling, as
    // with Animatter and antimatter, so keep both sides as they stand in the code and in the
    // scene.
    const std::vector<std::pair<std::string, std::string>> cues = {{"BuildingSmash1", "buildingSmash1"},
                                                                   {"BuildingSmash2", "buildingSmash2"},
                                                                   {"BuildingSmash3", "buildingSmash3"},
                                                                   {"RocketLaunch", "rocketLaunch"},
                                                                   {"FireWorks", "fireworks"},
                                                                   {"Nuke", "nuke"},
                                                                   {"UFOWarp", "ufoWarp"},
                                                                   {"UFO", "ufo"},
                                                                   {"PlaneSimple", "planeSimple"},
                                                                   {"PlaneA10", "planeA10"},
                                                                   {"Click", "click"},
                                                                   {"Animatter", "antimatter"},
                                                                   {"BlackHole", "blackHole"},
                                                                   {"Magnet", "magnet"},
                                                                   {"Alarm", "alarm"},
                                                                   {"ShotGun", "shotGun"},
                                                                   {"Pistol", "pistol"}};
    std::string script = "frames 1\n";
    std::vector<std::string> expected;
    for (const auto& [op, clip] : cues) {
        // All the calls fall in the same frame, so the comparison also shows that no cue replaces
        // another and that their order is kept.
        script += "call /Sound SoundManager." + op + "\n";
        expected.push_back(clip);
    }
    Session s(kScenario);
    const RunResult run = s.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.clips("oneshot"), expected);
    for (const auto& e : run.ofKind("audio"))
        EXPECT_EQ(e["source"], "/Sound");
}

// Two requests for the same clip give two sounds. An empty clip is a permitted setting and is
// passed over without a log line, unlike an empty audio source, which is reported.
TEST(SoundCues, CuesOverlapAndAClipLeftOutPlaysNothing) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\ncall /Sound SoundManager.Nuke\ncall /Sound SoundManager.Nuke\n"
               "set /Sound SoundManager.magnet null\ncall /Sound SoundManager.Magnet\nframes 1\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.clips("oneshot"), (std::vector<std::string>{"nuke", "nuke"}));
    EXPECT_TRUE(run.logLines().empty());
}

// The second start finds the loop already running and does nothing, so a single stop is enough to
// end it, however many starts came before.
TEST(SoundCues, TheLaserLoopIsAnOnOffState) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\ncall /Sound SoundManager.StartLazer\ncall /Sound SoundManager.StartLazer\n"
               "call /Sound SoundManager.StopLazer\nframes 1\ndump /Sound/Laser\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.clips("loopStart"), std::vector<std::string>{"laser"});
    EXPECT_EQ(run.clips("loopStop"), std::vector<std::string>{"laser"});
    EXPECT_FALSE(run.active("/Sound/Laser"));
}

// ---- attack selection -------------------------------------------------------------------------------------

const std::vector<int> kAttackNumbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15};

// The numbers in use leave out 10, for which there is no flag here, so callers loop over the list
// and not over a range.
std::string flagName(int n) {
    return "attack" + std::to_string(n) + "Selected";
}

// Every flag and GameManager flag set, the hidden-or-shown objects shown: whatever a button leaves set
// afterwards is its own doing.
std::string everythingArmed() {
    std::string script;
    for (int n : kAttackNumbers)
        script += "set /Targeting MousePosition." + flagName(n) + " true\n";
    script += "set /Targeting MousePosition.bulletAttackEnabled true\n"
              "set /GameManager GameManager.isGunEnabled true\n"
              "set /GameManager GameManager.isUfoEnabled true\n"
              "activate /FireworkPlane\nactivate /GroundNuke\nactivate /Canvas/DragHandle\n";
    return script;
}

// An operation's name does not tell which attack it arms: Category1Attack6 arms 9, and
// Category2Attack5 arms none at all. All flags are set before each call, so a flag that reads
// false was cleared by that call, and one that reads true was either set by it or left alone.
TEST(AttackSelection, EachButtonArmsExactlyOneAttack) {
    const struct {
        const char* op;
        // With 0 the comparison in the loop below matches no number, so all the attack flags must
        // be false.
        int armed; // 0: none
        bool gun, ufo, bulletAttack;
        int clicks;
        bool fireworkPlaneKept, dragHandleShown;
    } cases[] = {
        {"Category1Attack1", 1, false, false, false, 1, false, false},
        {"Category1Attack2", 2, false, false, false, 1, false, false},
        {"Category1Attack3", 3, false, false, false, 1, false, false},
        {"Category1Attack4", 4, false, false, false, 1, true, false},
        {"Category1Attack5", 5, false, false, false, 1, false, false},
        {"Category1Attack6", 9, false, false, false, 1, true, false},
        {"Category2Attack1", 6, true, false, true, 1, false, false},
        {"Category2Attack2", 7, true, false, true, 1, false, false},
        {"Category2Attack3", 8, true, false, true, 1, false, false},
        {"Category2Attack5", 0, true, false, true, 1, false, false}, // bulletAttackEnabled left as it was
        {"CallAttack", 9, true, true, true, 1, false, false},
        {"Category3Attack1", 11, false, false, false, 1, false, false},
        {"Category3Attack2", 12, false, false, false, 1, false, false},
        {"Category3Attack4", 14, false, true, false, 2, false, true},
        {"Category3Attack5", 15, false, false, false, 1, false, false},
    };
    const std::vector<std::string> looked = {"/Targeting", "/GameManager", "/FireworkPlane", "/GroundNuke",
                                             "/Canvas/DragHandle"};
    std::string script = "frames 1\n";
    for (const auto& c : cases)
        script += everythingArmed() + "call /GameManager GameManager." + c.op + "\n" + dumpAll(looked);
    Session s(kScenario);
    const RunResult run = s.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.logLines().empty());

    // Walk the events case by case: the audio of a case comes before its group of dumps.
    std::size_t at = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        int clicks = 0;
        std::vector<json> dumps;
        for (; at < run.events.size() && dumps.size() < looked.size(); ++at) {
            const json& e = run.events[at];
            if (e["kind"] == "audio" && e["clip"] == "click") ++clicks;
            if (e["kind"] == "dump") dumps.push_back(e);
        }
        ASSERT_EQ(dumps.size(), looked.size());
        // The script component has to come first on both objects, as it is taken by position.
        const json mp = dumps[0]["components"][0]["fields"];
        const json gm = dumps[1]["components"][0]["fields"];
        for (int n : kAttackNumbers)
            EXPECT_EQ(mp[flagName(n)], n == c.armed) << flagName(n);
        EXPECT_EQ(mp["bulletAttackEnabled"], c.bulletAttack);
        EXPECT_EQ(gm["isGunEnabled"], c.gun);
        EXPECT_EQ(gm["isUfoEnabled"], c.ufo);
        // Two clicks are right for Category3Attack4, which asks for the sound twice, and the table
        // holds it to that.
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_TRUE(dumps[0]["active"]) << "the targeting object is shown";
        EXPECT_EQ(dumps[2]["active"], c.fireworkPlaneKept);
        EXPECT_FALSE(dumps[3]["active"]) << "groundNuke is hidden by every selection";
        EXPECT_EQ(dumps[4]["active"], c.dragHandleShown);
    }
}

// Runs through four attacks without clearing anything in between, as a player would. The third
// shows the drag handle and sets the UFO flag, and the fourth has to undo both.
TEST(AttackSelection, LaterSelectionReplacesTheEarlierOne) {
    Session s(kScenario);
    const RunResult run = s.play("frames 1\ncall /GameManager GameManager.Category3Attack5\n"
                                 "call /GameManager GameManager.Category1Attack1\n"
                                 "call /GameManager GameManager.Category3Attack4\n"
                                 "call /GameManager GameManager.Category2Attack2\n"
                                 "dump /Targeting /GameManager /Canvas/DragHandle\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int n : kAttackNumbers)
        EXPECT_EQ(run.field("/Targeting", "MousePosition", flagName(n)), n == 7) << flagName(n);
    EXPECT_EQ(run.field("/GameManager", "GameManager", "isGunEnabled"), true);
    EXPECT_EQ(run.field("/GameManager", "GameManager", "isUfoEnabled"), false);
    EXPECT_FALSE(run.active("/Canvas/DragHandle")) << "a later selection hides the laser handle";
}

TEST(AttackSelection, Attack9ObjectsAreShownAndTheAttackDisarmed) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\ncall /GameManager GameManager.EnableAttack9Objects\n"
               "dump /Canvas/GameplayUi/GameplayBtns /Canvas/Attack9A /Canvas/Attack9B\n"
               "call /GameManager GameManager.CallAttack\n"
               "call /GameManager GameManager.DisableAttack9Objects\n"
               "dump /Targeting /GameManager /Canvas/GameplayUi/GameplayBtns /Canvas/Attack9A "
               "/Canvas/Attack9B\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dumps = run.ofKind("dump");
    // Three dumps from the first look and five from the second. The helpers below read the latest
    // dump of a path, so the first look is checked by position.
    ASSERT_EQ(dumps.size(), 8u);
    EXPECT_FALSE(dumps[0]["active"]);
    EXPECT_TRUE(dumps[1]["active"]);
    EXPECT_TRUE(dumps[2]["active"]);
    EXPECT_EQ(run.field("/Targeting", "MousePosition", "attack9Selected"), false);
    EXPECT_EQ(run.field("/GameManager", "GameManager", "isUfoEnabled"), false);
    // Leaving the attack clears its own flag and the UFO flag but not the gun flag, which a fresh
    // game starts without.
    EXPECT_EQ(run.field("/GameManager", "GameManager", "isGunEnabled"), true);
    EXPECT_TRUE(run.active("/Canvas/GameplayUi/GameplayBtns"));
    EXPECT_FALSE(run.active("/Canvas/Attack9A"));
    EXPECT_FALSE(run.active("/Canvas/Attack9B"));
    EXPECT_EQ(run.clips("oneshot").size(), 3u) << "a click for each of the three operations";
}

// The two looks, at 1.45 s and 1.55 s, close in on a wait of 1.5 s. Until it ends the earlier
// attack stays armed; the reward then replaces it as a button would, but silently.
TEST(AttackSelection, RewardArmsAttack5AfterItsWaitWithoutAClick) {
    Session s(kScenario);
    const RunResult run = s.play("frames 1\ncall /GameManager GameManager.Category3Attack1\n"
                                 "call /GameManager GameManager.GiveReward2\n"
                                 "seconds 1.45\ndump /Targeting\nseconds 0.1\ndump /Targeting\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dumps = run.ofKind("dump");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["components"][0]["fields"]["attack11Selected"], true);
    EXPECT_EQ(dumps[0]["components"][0]["fields"]["attack5Selected"], false);
    EXPECT_EQ(dumps[1]["components"][0]["fields"]["attack11Selected"], false);
    EXPECT_EQ(dumps[1]["components"][0]["fields"]["attack5Selected"], true);
    EXPECT_EQ(run.clips("oneshot").size(), 1u) << "only the button's own click";
}

TEST(AttackSelection, AnEmptyReferenceStopsTheButtonAndNamesTheField) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\nset /GameManager GameManager.mousePosition null\n"
               "call /GameManager GameManager.Category1Attack1\nframes 1\ndump /Targeting\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.logLines(),
              std::vector<std::string>{"missing reference: GameManager.mousePosition on 'GameManager'"});
    // The click is requested before the reference is used, so it is still heard although the
    // attack is never armed.
    EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"click"});
    EXPECT_EQ(run.field("/Targeting", "MousePosition", "attack1Selected"), false);
}

// ---- massive strike ---------------------------------------------------------------------------------------

TEST(MassiveStrike, ShowsItsEffectsAndTheFireLater) {
    const std::vector<std::string> effects = {"/NukeFlash", "/NukeCloud", "/UpperCollider", "/FireEffect"};
    Session s(kScenario);
    const RunResult run = s.play(
        "frames 1\ncall /GameManager GameManager.Category1MassiveAttack5\n" + dumpAll(effects) +
        "seconds 2.45\n" + dumpAll(effects) + "deactivate /UpperCollider\nseconds 0.1\n" + dumpAll(effects) +
        "deactivate /NukeFlash\ncall /GameManager GameManager.Category1MassiveAttack5\n" + dumpAll(effects));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dumps = run.ofKind("dump");
    ASSERT_EQ(dumps.size(), 16u);
    // Dumps come in groups of four, one group for each look, so group 2 covers indices 8 to 11.
    // The values follow the order of the effects list.
    auto shown = [&](std::size_t group) {
        std::vector<bool> v;
        for (std::size_t k = 0; k < 4; ++k)
            v.push_back(dumps[group * 4 + k]["active"]);
        return v;
    };
    EXPECT_EQ(shown(0), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(shown(1), (std::vector<bool>{true, true, true, false})) << "fire waits 2.5 s";
    EXPECT_EQ(shown(2), (std::vector<bool>{true, true, true, true})) << "the wait shows the collider again";
    // The flash was switched off just before, so it is the second strike that brings it back. The
    // fire has been burning since the first strike, and no new wait is needed to see it.
    EXPECT_EQ(shown(3), (std::vector<bool>{true, true, true, true}))
        << "a second strike shows the same again";
    // One sound for each strike and no click, unlike the attack buttons.
    EXPECT_EQ(run.clips("oneshot"), (std::vector<std::string>{"nuke", "nuke"}));
}

} // namespace
