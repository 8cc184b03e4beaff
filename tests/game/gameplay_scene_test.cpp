// The project's own scenes in data/, as a player gets them, played through sandbox-run: the consent screen,
// the gameplay scene's menus, pause menu and restarts, every attack button that launches something, the
// three environments and the quit screen. Any missing reference or refused binding in the scene data shows
// up as a log line, so every run here also expects a log silent but for the advertising controller's.

#include "session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using game_test::gameplayPixel;
using game_test::Point;
using game_test::RunResult;
using game_test::Session;
using game_test::withoutClicks;
using nlohmann::json;

namespace {

// A world-space point. gameplayPixel turns it into the pixel text that a tap command needs, and
// the rocket test expects /Targeting to land within 0.05 of it on each axis. If the desk is moved
// in the scene, this must move with it, because most launch tests here aim at it.
const Point kGuardDesk{0, 1.5, -11}; // top of the jail's guard desk, tagged "Hit"

// Object paths are matched as text by click, dump, count and by the lookups in RunResult, so
// renaming an object in the scene means changing it here too.
const std::string kUi = "/Canvas/GameplayUi";
const std::string kBottom = kUi + "/Bottom";

// Lists the scene loads in order as "name#buildIndex". A reload of the running scene appears as a
// second equal entry, so {"Gameplay#1", "Gameplay#1"} means a restart and a single entry means
// nothing was reloaded.
std::vector<std::string> scenes(const RunResult& run) {
    std::vector<std::string> names;
    for (const auto& e : run.ofKind("scene"))
        names.push_back(e["name"].get<std::string>() + "#" + std::to_string(e["buildIndex"].get<int>()));
    return names;
}

// Opens a category panel and arms one of its attacks.
std::string arm(const std::string& panel, const std::string& attack) {
    // The tab comes first because it is what shows the panel holding the attack's button. The
    // closing newline lets callers append their next command directly.
    return "click " + kBottom + "/Tabs/" + panel + "\nclick " + kBottom + "/" + panel + "/" + attack + "\n";
}

// From the main menu into play, then arms one attack of a category panel.
std::string playAndArm(const std::string& panel, const std::string& attack) {
    // Play has to be clicked before any tab, since the gameplay interface that holds the tabs is
    // inactive while the main menu is up.
    return "frames 3\nclick /Canvas/MainMenu/Play\n" + arm(panel, attack);
}

// Starts in the Consent scene by naming it as the second argument of play; runs that leave the
// argument out start in Gameplay. Accept is pressed with the form untouched, so what is stored and
// logged comes from the form's starting values.
TEST(GameplayScene, ConsentScreenLeadsToTheGameplaySceneOnItsMainMenu) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 2\nclick /Canvas/Form/Accept\nframes 2\nworld\n"
                                 "dump /Canvas/MainMenu /Canvas/GameplayUi /Jail /Classroom /SpaceStation\n",
                                 "Consent");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"Consent#0", "Gameplay#1"}));
    // The whole preference object is compared, so a further key written by the consent screen
    // fails here as well as a wrong value.
    EXPECT_EQ(s.prefs(), (json{{"Accepted", 1}, {"GDPR", 0}})) << "the slider starts at 16";
    EXPECT_TRUE(run.active("/Canvas/MainMenu"));
    EXPECT_FALSE(run.active("/Canvas/GameplayUi"));
    EXPECT_TRUE(run.active("/Jail")) << "a first run starts in the jail";
    EXPECT_FALSE(run.active("/Classroom"));
    EXPECT_FALSE(run.active("/SpaceStation"));
    // This is the gravity of a fresh game, 25 units downward. The Upward mode in the next test
    // replaces it with 5 units upward.
    EXPECT_EQ(run.world()["gravity"], json::array({0.0, -25.0, 0.0}));
    // The list has to match exactly in content, order and length, so one more or one fewer of
    // these lines also fails.
    EXPECT_EQ(run.logLinesBesideAds(),
              (std::vector<std::string>{"AgeValueCheck  : 16", "AgeValueCheck  : 16"}));
}

// Runs two things in one session: the gravity panel is opened and a mode chosen, then a rocket is
// armed and fired at the desk. The rocket therefore flies under the upward gravity.
TEST(GameplayScene, PlayGravityAndARocketAtAStructure) {
    Session s(Session::ProjectData{});
    // The script runs top to bottom, and each dump, world or count records the state at its own
    // place in it. The second dump has to follow the click on Upward, because it is the one that
    // shows the panel closed and the mode's icon changed.
    const RunResult run =
        s.play("frames 3\n"
               "click /Canvas/MainMenu/Play\n"
               "click " +
               kUi +
               "/Gravity\n"
               "dump " +
               kUi +
               "/UpperPanel\n"
               "click " +
               kUi +
               "/UpperPanel/Upward\n"
               "world\n"
               "dump /Canvas/MainMenu " +
               kUi + " " + kUi + "/UpperPanel " + kUi + "/Gravity/Normal " + kUi + "/Gravity/Upward\n" +
               arm("Explosives", "Rocket") + "tap " + gameplayPixel(kGuardDesk) +
               "\n"
               "frames 10\n"
               "count /Rocket\ncount /ImpactEffect\n"
               "dump /Targeting\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.active("/Canvas/MainMenu"));
    EXPECT_TRUE(run.active(kUi));
    // UpperPanel is dumped twice in this run, open and then closed. The active lookup answers from
    // the latest dump of a path, so this reads the state after the mode was chosen.
    EXPECT_FALSE(run.active(kUi + "/UpperPanel")) << "choosing a mode closes the gravity panel";
    // The gravity button carries one child picture for each mode; choosing Upward has to switch
    // the old one off as well as the new one on.
    EXPECT_FALSE(run.active(kUi + "/Gravity/Normal"));
    EXPECT_TRUE(run.active(kUi + "/Gravity/Upward"));
    EXPECT_EQ(run.world()["gravity"], json::array({0.0, 5.0, 0.0}));

    EXPECT_EQ(run.count("/Rocket"), 1);
    EXPECT_EQ(run.count("/ImpactEffect"), 1) << "a structure hit brings the impact effect";
    // Opening panels and arming attacks makes click sounds too, so those are filtered out first
    // and the launch cue has to be the one sound that remains.
    EXPECT_EQ(withoutClicks(run.clips("oneshot")), std::vector<std::string>{"rocketLaunch"});
    EXPECT_EQ(run.clips("play"), std::vector<std::string>{"buildingSmash1"}) << "the impact effect's sound";
    // The targeting object moves to the point that the tap hit. Comparing it with the desk's
    // coordinates also checks that gameplayPixel and the scene's camera agree on where that point
    // lies on the screen.
    const json at = run.dump("/Targeting")["position"];
    EXPECT_NEAR(at[0].get<double>(), kGuardDesk.x, 0.05);
    EXPECT_NEAR(at[1].get<double>(), kGuardDesk.y, 0.05);
    EXPECT_NEAR(at[2].get<double>(), kGuardDesk.z, 0.05);
    // This flag of MousePosition belongs to the rocket. It must still be set after the launch, so
    // that a further tap would fire again without another click on the button.
    EXPECT_TRUE(run.field("/Targeting", "MousePosition", "attack1Selected").get<bool>())
        << "the rocket stays armed";
    // The message after the stream operator is evaluated when the expectation fails, which means
    // the list has an entry by then. That is why front() can be used here without a check for an
    // empty list.
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Every attack button of the panels launches its copy with its cue at a structure, and marks itself armed;
// the one-shot ones show their notice.
TEST(GameplayScene, EveryAttackButtonLaunchesAtAStructure) {
    // One row for each button that fires with a single tap. The name of the launched copy is kept
    // apart from the button's, because the guns differ: Pistol launches PistolShot and Shotgun
    // launches ShotgunShot.
    struct Case {
        std::string panel, button, copy;
        std::vector<std::string> cues;
        std::string shown; // an interface object that the launch shows, or empty
    };
    // An empty cue list is an expectation too: the mine has to be placed without a one-shot sound.
    // An empty last column leaves out both the extra dump and its check.
    const std::vector<Case> cases = {
        {"Explosives", "Rocket", "Rocket", {"rocketLaunch"}, ""},
        {"Explosives", "Bomb", "Bomb", {"alarm"}, kUi + "/Detonate"},
        {"Explosives", "Grenade", "Grenade", {"rocketLaunch"}, ""},
        {"Explosives", "Firework", "Firework", {"rocketLaunch"}, ""},

        {"Guns", "Pistol", "PistolShot", {"pistol"}, ""},
        {"Guns", "Shotgun", "ShotgunShot", {"shotGun"}, ""},
        {"Specials", "Mine", "Mine", {}, kBottom + "/MinePlaced"},
        {"Specials", "AirDrop", "AirDrop", {"rocketLaunch"}, kBottom + "/DropReleased"},
        {"Specials", "Magnet", "Magnet", {"magnet"}, kBottom + "/MagnetPlaced"},
    };
    // Each row gets its own Session, so copies, armed marks and preferences of one attack cannot
    // influence the count or the sounds of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel + "/" + c.button);
        Session s(Session::ProjectData{});
        const std::string armed = kBottom + "/" + c.panel + "/" + c.button + "/Armed";
        // The armed marks and the panel are dumped before the tap, so they show what the selection
        // alone did. The copy is counted and the notice dumped five frames after the tap, when the
        // launch has had time to act.
        const RunResult run = s.play(playAndArm(c.panel, c.button) + "dump " + armed + " " + kBottom +
                                     "/Explosives/Rocket/Armed " + kBottom + "/" + c.panel + "\n" + "tap " +
                                     gameplayPixel(kGuardDesk) + "\nframes 5\ncount /" + c.copy + "\n" +
                                     (c.shown.empty() ? "" : "dump " + c.shown + "\n"));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.active(kBottom + "/" + c.panel)) << "its tab shows the panel";
        EXPECT_TRUE(run.active(armed));
        // In the rocket's own row this path is the armed mark that was just expected to be on. In
        // the other rows it proves that arming one attack leaves the rocket unmarked.
        if (c.button != "Rocket") {
            EXPECT_FALSE(run.active(kBottom + "/Explosives/Rocket/Armed"));
        }
        // Exactly one copy has to exist, so an attack that launches twice on one tap fails just
        // like one that launches nothing.
        EXPECT_EQ(run.count("/" + c.copy), 1);
        EXPECT_EQ(withoutClicks(run.clips("oneshot")), c.cues);
        // Active is asked for only if the row names an object, because without a name the script
        // has made no dump to answer from.
        if (!c.shown.empty()) {
            EXPECT_TRUE(run.active(c.shown));
        }
        EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
    }
}

// The press begins on the fire widget and slides onto the desk without letting go: 20 frames on
// the widget and 40 over the room make one second at 60 frames a second. The shots are counted
// half a second after the release.
TEST(GameplayScene, HeldAttacksStreamShotsWhileTheFireWidgetIsHeldAndSlidOverTheRoom) {
    // tapAttack is a button of the same panel that fires on a tap. Selecting it at the end needs
    // no tab click, as the panel is already open, and it is what makes the fire widget go away.
    struct Case {
        std::string panel, button, shot, sound, tapAttack;
    };
    const std::vector<Case> cases = {
        {"Guns", "MachineGun", "MachineGunShot", "/AttackProps/Attack7Sound", "Pistol"},
        {"Explosives", "Firestorm", "FireStreamShot", "/AttackProps/Attack9Sound", "Rocket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Session s(Session::ProjectData{});
        // The fire widget sits at the right, 310 units up; the press starts there and slides onto the desk.
        const RunResult run = s.play(playAndArm(c.panel, c.button) + "dump " + kBottom +
                                     "/Fire\ndown 1145 410\nframes 20\nmove " + gameplayPixel(kGuardDesk) +
                                     "\nframes 40\nup\nframes 30\ncount /" + c.shot + "\nclick " + kBottom +
                                     "/" + c.panel + "/" + c.tapAttack + "\ndump " + kBottom + "/Fire\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The two dumps in this script are both of the fire widget, so the list can be built
        // without looking at paths. A dump of something else added to the script would lengthen it
        // and break the comparison.
        std::vector<bool> fireShown;
        for (const auto& e : run.ofKind("dump"))
            fireShown.push_back(e["active"]);
        EXPECT_EQ(fireShown, (std::vector<bool>{true, false}))
            << "the widget shows while a held attack is armed";
        // A lower bound is enough here: it tells a stream from a single shot without fixing the
        // exact firing rate.
        EXPECT_GE(run.count("/" + c.shot), 4);
        // The sound is found by the object it comes from. One start and one stop for the whole run
        // mean that the loop carries on while the pointer slides from the widget to the room,
        // instead of stopping and starting again.
        std::vector<std::string> loops;
        for (const auto& e : run.ofKind("audio"))
            if (e["source"] == c.sound) loops.push_back(e["event"]);
        EXPECT_EQ(loops, (std::vector<std::string>{"loopStart", "loopStop"}));
        EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
    }
}

// Flies the UFO by its buttons: down, right, stop, drop, and then back. The same objects are
// dumped on entering and on leaving, so that the two halves can be compared. The waits are long
// enough for the UFO to reach the limits of its airspace.
TEST(GameplayScene, TheUfoFliesInTheRoomsAirspaceAndBombsTheGroundInItsOwnViewUntilBack) {
    Session s(Session::ProjectData{});
    const std::string controls = kUi + "/UfoControls";
    const RunResult run =
        s.play(playAndArm("Guns", "Ufo") + "frames 1\ndump " + kBottom + " " + controls +
               " /UfoArena /UfoView /GameManager\nclick " + controls + "/SteerDown\nseconds 1.5\nclick " +
               controls + "/SteerRight\nseconds 3\nclick " + controls + "/Stop\nclick " + controls +
               "/Drop\nseconds 1.5\ncount /UfoBomb\ncount /UfoBlast\ndump /UfoArena/Ufo\nclick " + controls +
               "/Back\nframes 1\ndump " + kBottom + " " + controls + " /UfoArena /UfoView /GameManager\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // After GameManager and the UFO itself are left out, each dump gives four values in script
    // order: bottom panels, UFO controls, arena and view. The first four belong to entering and
    // the last four to leaving, and each value in the second half is the opposite of its partner
    // in the first.
    std::vector<bool> shown;
    for (const auto& e : run.ofKind("dump"))
        if (e["path"] != "/GameManager" && e["path"] != "/UfoArena/Ufo") shown.push_back(e["active"]);
    EXPECT_EQ(shown, (std::vector<bool>{false, true, true, true, true, false, false, false}))
        << "the panels give way to the UFO's controls, play area and view, and come back";
    // The game's own mark has to change along with the objects on screen. It sits in a component,
    // so each dump's components are searched for GameManager; the other dumps add nothing to the
    // list.
    std::vector<bool> ufoMark;
    for (const auto& e : run.ofKind("dump"))
        for (const auto& c : e["components"])
            if (c["type"] == "GameManager") ufoMark.push_back(c["fields"]["isUfoEnabled"]);
    EXPECT_EQ(ufoMark, (std::vector<bool>{true, false}));
    // From y = 14 it sank to the lowest height of the room's airspace and stayed there; then it flew
    // screen-right (world -z) to the airspace's side, clear of the wall, where its bomb fell to the floor.
    const json ufo = run.dump("/UfoArena/Ufo")["position"];
    // Both coordinates are compared for float equality and not with a wide tolerance, because a
    // craft held at a limit rests exactly on it. Changing the size of the airspace in the scene
    // means changing these numbers.
    EXPECT_FLOAT_EQ(ufo[1].get<float>(), 4);
    EXPECT_FLOAT_EQ(ufo[2].get<float>(), -13.5f);
    EXPECT_EQ(run.count("/UfoBomb"), 1);
    EXPECT_EQ(run.count("/UfoBlast"), 1);
    const auto clips = withoutClicks(run.clips("oneshot"));
    // A fatal check, because front() on the next line needs at least one entry. Further sounds may
    // follow the first, so the rest of the list is left open.
    ASSERT_FALSE(clips.empty());
    EXPECT_EQ(clips.front(), "ufoWarp") << "the bomb's blast on the ground";
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Calls the strike's method on GameManager directly and so needs no button or advertisement. The
// first blast is looked at after 4 seconds, its removal is checked after 37 more, and only then is
// the strike called a second time.
TEST(GameplayScene, TheMassiveStrikesBlastGrowsItsShockWaveToTheCameraAndLeavesALaterStrikeWhole) {
    Session s(Session::ProjectData{});
    const std::string blast = "/Strike/Nuke/Blast";
    const RunResult run = s.play("frames 3\nclick /Canvas/MainMenu/Play\ncall /GameManager "
                                 "GameManager.Category1MassiveAttack5\nseconds 4\ndump " +
                                 blast + "/ShockWave " + blast + "/BlastLight\nseconds 37\ncount " + blast +
                                 "\ncall /GameManager GameManager.Category1MassiveAttack5\nframes 2\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Four seconds in, the wave must have grown beyond a scale of 9 while the blast's light is
    // still burning; both are read from the same moment.
    EXPECT_GT(run.dump(blast + "/ShockWave")["scale"][0].get<double>(), 9);
    EXPECT_GT(run.field(blast + "/BlastLight", "Light", "intensity").get<double>(), 0);
    std::vector<std::string> waveSounds;
    for (const auto& e : run.ofKind("audio"))
        if (e["source"] == blast + "/ShockWave") waveSounds.push_back(e["clip"]);
    // The list covers the whole run, but the second strike has just two frames at the end, so the
    // one sound belongs to the first wave. A wave that sounded again and again while it grew would
    // give a larger number.
    EXPECT_EQ(waveSounds.size(), 1u) << "the wave sounds as it reaches the camera";
    // The count is taken before the second call, so it speaks of the first blast alone.
    EXPECT_EQ(run.count(blast), 0) << "the blast removed itself";
    // The second cue shows that a strike can still be launched after the first blast has removed
    // itself.
    EXPECT_EQ(withoutClicks(run.clips("oneshot")), (std::vector<std::string>{"nuke", "nuke"}));
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Holds the left arrow for 60 frames and later the upper one for 120, with ten idle frames after
// each release. A camera that kept moving after the release would be past the expected angle by
// the time of the dump.
TEST(GameplayScene, TheViewPadSwingsAndTiltsTheCameraWhileAnArrowIsHeld) {
    Session s(Session::ProjectData{});
    // The pad's centre is 100 units right of and 350 up from the bottom-left corner; arrows 64 units out.
    const RunResult run =
        s.play("frames 3\nclick /Canvas/MainMenu/Play\ndown 36 370\nframes 60\nup\nframes 10\n"
               "dump /MainCamera\ndown 100 306\nframes 120\nup\nframes 10\ndump /MainCamera\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> rotation;
    for (const auto& e : run.ofKind("dump"))
        rotation.push_back(e["rotation"]);
    ASSERT_EQ(rotation.size(), 2u);
    // The camera starts at a yaw of 90 degrees and swings 40 degrees a second, so a second to the
    // left ends at 50.
    EXPECT_NEAR(rotation[0][1].get<double>(), 90 - 40, 0.1) << "one second swinging left";
    // The pitch must stay at its starting 20 degrees while the camera swings, which gives the tilt
    // checked next a known beginning.
    EXPECT_NEAR(rotation[0][0].get<double>(), 20, 0.01);
    EXPECT_LT(rotation[1][0].get<double>(), 3) << "two seconds tilting up toward level";
    EXPECT_EQ(run.field("/MainCamera", "CameraMovementController", "up"), false) << "let go, it stops";
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Uses the two sticks one after the other: the left one to drive for a second, the right one to
// fire for a second. Then it selects the pistol, which has to bring back the normal view and
// controls.
TEST(GameplayScene, TheTankDrivesAndFiresWithItsTwoSticksInItsOwnView) {
    Session s(Session::ProjectData{});
    // The sticks sit 130 units in from either side, 340 up: pixels (130, 380) and (1150, 380).
    const RunResult run = s.play(playAndArm("Guns", "Tank") +
                                 "frames 1\ndump /TankRig/Tank\n"
                                 "down 130 380\nframes 1\nmove 130 300\nframes 60\nup\nframes 1\n"
                                 "down 1150 380\nframes 1\nmove 1210 380\nframes 60\nup\nframes 2\n"
                                 "count /TankShell\ndump /TankRig/Tank /TankView " +
                                 kBottom +
                                 "/CameraPad\n"
                                 "click " +
                                 kBottom + "/Guns/Pistol\nframes 1\ndump /TankView " + kBottom +
                                 "/CameraPad " + kBottom + "/TankSticks\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The same paths are dumped at different moments, so the dumps are sorted by path and keep
    // their order: index 0 is the earlier state and index 1 the later one. The size checks below
    // guard that indexing.
    std::vector<json> tank, view, pad;
    for (const auto& e : run.ofKind("dump")) {
        if (e["path"] == "/TankRig/Tank") tank.push_back(e);
        if (e["path"] == "/TankView") view.push_back(e);
        if (e["path"] == kBottom + "/CameraPad") pad.push_back(e);
    }
    ASSERT_EQ(tank.size(), 2u);
    // Compares the position before and after the drive instead of an absolute place, and asks for
    // more than 4 units along +z in the second the stick was held.
    EXPECT_GT(tank[1]["position"][2].get<double>(), tank[0]["position"][2].get<double>() + 4)
        << "the stick pushed up drives it along +z, up the tank's own view";
    // A second at one shell every 0.25 s makes about four; asking for three leaves room for where
    // the first shot falls within the hold.
    EXPECT_GE(run.count("/TankShell"), 3) << "one shell every 0.25 s of the second held";
    ASSERT_EQ(view.size(), 2u);
    EXPECT_TRUE(view[0]["active"]) << "the tank's view while it is armed";
    EXPECT_FALSE(view[1]["active"]) << "and the room's again after another attack";
    ASSERT_EQ(pad.size(), 2u);
    // The camera pad gives way to the tank's controls while the tank is armed and returns with the
    // next attack.
    EXPECT_FALSE(pad[0]["active"]);
    EXPECT_TRUE(pad[1]["active"]);
    EXPECT_FALSE(run.active(kBottom + "/TankSticks"));
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Checks two controls in one run. The beam is dumped before, during and after the hold on the
// laser handle; afterwards the view stick is pushed right for 60 frames and the camera's yaw is
// read.
TEST(GameplayScene, TheLaserShowsWhileItsHandleIsHeldAndTheViewStickTurnsTheCamera) {
    Session s(Session::ProjectData{});
    // The laser handle takes the fire widget's place at (1145, 410); the view stick is at (205, 155). The
    // stick shows for a second when play starts and hides; arming an attack brings it back for good.
    const RunResult run =
        s.play("frames 3\nclick /Canvas/MainMenu/Play\nframes 70\n" + arm("Specials", "Laser") +
               "dump /LaserRig/Beam\ndown 1145 410\n"
               "frames 3\ndump /LaserRig/Beam\nup\nframes 1\ndump /LaserRig/Beam\n"
               "down 205 155\nframes 1\nmove 265 155\nframes 60\nup\nframes 1\n"
               "dump /MainCamera\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<bool> beam;
    for (const auto& e : run.ofKind("dump"))
        if (e["path"] == "/LaserRig/Beam") beam.push_back(e["active"]);
    EXPECT_EQ(beam, (std::vector<bool>{false, true, false}));
    // Exactly one loop start: showing the beam starts its sound once, and working the view stick
    // afterwards starts no other.
    EXPECT_EQ(run.clips("loopStart"), (std::vector<std::string>{"laser"}));
    // The same 40 degrees a second as the arrows of the view pad, this time to the right: 90 + 40
    // = 130, with a tolerance of one degree.
    EXPECT_NEAR(run.dump("/MainCamera")["rotation"][1].get<double>(), 90 + 40, 1)
        << "a second of the stick pushed right swings the camera right";
    EXPECT_EQ(run.field("/MainCamera", "CameraMovementController", "right"), false) << "released: stopped";
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// For each environment, starts straight in play and fires one rocket at a structure that the
// camera can see.
TEST(GameplayScene, EachEnvironmentHasAStructureUnderTheCamera) {
    struct Case {
        int level;
        std::string environment;
        Point structure;
    };
    // The level number is the value stored in the MyLevel preference. Each point must lie on a
    // structure in view of the gameplay camera; otherwise the tap would bring no impact effect.
    const std::vector<Case> cases = {
        {0, "/Jail", kGuardDesk},
        {1, "/Classroom", {19.7, 5.5, 0}}, // the blackboard
        {2, "/SpaceStation", {6.5, 3, 0}}, // the reactor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        Session s(Session::ProjectData{});
        // The preferences have to be written before play starts the game. DirectPlay replaces the
        // click on Play, which is why the script goes straight to arming the rocket.
        s.setPrefs({{"MyLevel", c.level}, {"DirectPlay", 1}});
        const RunResult run =
            s.play("frames 3\n" + arm("Explosives", "Rocket") + "tap " + gameplayPixel(c.structure) +
                   "\nframes 5\ncount /ImpactEffect\n"
                   "dump /Jail /Classroom /SpaceStation " +
                   kUi + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.active(kUi)) << "DirectPlay opens the gameplay interface";
        // All three are checked for every level, so an environment that stays on beside the chosen
        // one fails too.
        for (const std::string env : {"/Jail", "/Classroom", "/SpaceStation"})
            EXPECT_EQ(run.active(env), env == c.environment) << env;
        EXPECT_EQ(run.count("/ImpactEffect"), 1) << "the tap found a tagged structure";
        EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
    }
}

// Clicking a place on the main menu stores the level and reloads the Gameplay scene, which then
// opens in play without another click.
TEST(GameplayScene, PlacesOfTheMainMenuStartPlayInThatEnvironment) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 40\nclick /Canvas/MainMenu/SpaceStation\nframes 2\n"
                                 "dump /Jail /Classroom /SpaceStation /Canvas/GameplayUi /Canvas/MainMenu\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The second equal entry is the reload; switching the environment within the running scene
    // would leave just one.
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"Gameplay#1", "Gameplay#1"}));
    EXPECT_FALSE(run.active("/Jail"));
    EXPECT_FALSE(run.active("/Classroom"));
    EXPECT_TRUE(run.active("/SpaceStation"));
    EXPECT_TRUE(run.active("/Canvas/GameplayUi"));
    EXPECT_FALSE(run.active("/Canvas/MainMenu"));
    // The chosen level stays stored as 2, while DirectPlay reads 0 at the end although the
    // reloaded scene did open in play.
    EXPECT_EQ(s.prefs(), (json{{"DirectPlay", 0}, {"MyLevel", 2}}));
    const auto ads = run.adActions();
    // Searched for instead of compared as a list, because other advertising actions may be
    // recorded around it.
    EXPECT_NE(std::find(ads.begin(), ads.end(), "hide banner sandbox-ads/banner/top-1"), ads.end())
        << "play goes on without the banner over the top bar";
}

// The rocket is armed throughout, so either tap would launch one if it reached the room. The first
// lands on the open gravity panel; the second is aimed at the desk after the Menu button has gone
// back to the main menu.
TEST(GameplayScene, ATapOnTheMenuOrTheGravityPanelLaunchesNothing) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play(playAndArm("Explosives", "Rocket") + "click " + kUi + "/Gravity\n" +
                                 "tap 742 135\n" // on the panel, between two gravity buttons
                                 "click " +
                                 kUi + "/UpperPanel/Normal\nclick " + kUi + "/Menu\n" + "tap " +
                                 gameplayPixel(kGuardDesk) + "\nframes 3\ncount /Rocket\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("/Rocket"), 0);
}

// Plants the bomb on the floor with a tap, sets it off with the button that the launch brought up,
// and looks half a second later.
TEST(GameplayScene, DetonateSetsOffThePlantedBombAndHidesItself) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play(playAndArm("Explosives", "Bomb") + "tap " + gameplayPixel({4, 0, -3}) +
                                 "\nframes 2\nclick " + kUi +
                                 "/Detonate\nseconds 0.5\n"
                                 "count /Bomb\ncount /Explosion\ndump " +
                                 kUi + "/Detonate " + kBottom + "/Explosives/Bomb/Armed\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("/Explosion"), 1);
    // Read together with the explosion's count: the bomb is gone because it went off, not because
    // it was never planted.
    EXPECT_EQ(run.count("/Bomb"), 0) << "the bomb is removed after its detonation";
    EXPECT_FALSE(run.active(kUi + "/Detonate"));
    // Detonating also takes the armed mark off the bomb, unlike the rocket, which stays selected
    // after its launch.
    EXPECT_FALSE(run.active(kBottom + "/Explosives/Bomb/Armed"));
    EXPECT_EQ(run.clips("play"), std::vector<std::string>{"buildingSmash2"}) << "the explosion's sound";
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Looks at the rig as a whole, which follows the selection, whereas its Beam child follows the
// press. The rig is dumped while armed and again after the mine is selected; the press in between
// lasts 90 frames, or 1.5 seconds.
TEST(GameplayScene, LaserShowsWhileArmedAndFollowsThePointer) {
    Session s(Session::ProjectData{});
    const RunResult run =
        s.play(playAndArm("Specials", "Laser") + "dump /LaserRig\ndown " + gameplayPixel({6, 0, 8}) +
               "\nframes 90\nup\nframes 1\ndump /LaserRig/Beam\n"
               "click " +
               kBottom + "/Specials/Mine\ndump /LaserRig\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<json> rigs;
    // The dump of the Beam lies between the two of the rig, so the path is checked to keep it out
    // of the list.
    for (const auto& e : run.ofKind("dump"))
        if (e["path"] == "/LaserRig") rigs.push_back(e);
    ASSERT_EQ(rigs.size(), 2u);
    EXPECT_TRUE(rigs[0]["active"].get<bool>()) << "shown while the laser is armed";
    EXPECT_FALSE(rigs[1]["active"].get<bool>()) << "hidden by the next selection";
    // The beam slides toward the pointer instead of jumping to it, so the check asks that it has
    // come past z = 6 on its way to 8.
    EXPECT_GT(run.dump("/LaserRig/Beam")["position"][2].get<double>(), 6) << "slid toward z = 8";
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Stands in for a returning player by storing the consent before the start. Nothing is clicked, so
// the move to Gameplay within the 1.5 seconds has to come from the consent screen itself.
TEST(GameplayScene, ASecondRunPassesTheConsentScreenByItself) {
    Session s(Session::ProjectData{});
    s.setPrefs({{"Accepted", 1}, {"GDPR", 1}});
    const RunResult run = s.play("frames 1\ndump /Canvas/WelcomeBack\nseconds 1.5\n", "Consent");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The dump is taken after the first frame, while the Consent scene is still up; later the path
    // would belong to a scene that has been left.
    EXPECT_TRUE(run.dumps("/Canvas/WelcomeBack")[0]["active"].get<bool>());
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"Consent#0", "Gameplay#1"}));
    // One line here, against two in the first run that goes through the form.
    EXPECT_TRUE(run.logLinesBesideAds().size() == 1 && run.logLinesBesideAds()[0] == "AgeValueCheck  : 16");
}

// Follows the privacy link and then rejects. The link has to leave the form usable, since Reject
// is clicked right after it.
TEST(GameplayScene, TheConsentScreensLinkAndRejectButtons) {
    Session s(Session::ProjectData{});
    const RunResult run =
        s.play("frames 2\nclick /Canvas/Form/PrivacyLink\nclick /Canvas/Form/Reject\nframes 2\n", "Consent");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.ofKind("url").size(), 1u);
    EXPECT_EQ(run.ofKind("url")[0]["url"], "https://destruction-sandbox.example/privacy");
    EXPECT_EQ(run.ofKind("quit").size(), 1u);
    // Rejecting leaves the preferences empty, so no consent is remembered for a later start.
    EXPECT_EQ(s.prefs(), json::object());
}

// Asks for 5 seconds, twice the delay, so that a quit that came late or twice would still be
// recorded.
TEST(GameplayScene, QuitScreenClosesTheGameAfterItsDelay) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("seconds 5\n", "Quit");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.ofKind("quit").size(), 1u);
    // The game time of the quit may be off by one frame at 60 frames a second.
    EXPECT_NEAR(run.ofKind("quit")[0]["gameTime"].get<double>(), 2.5, 1.0 / 60);
}

// The 5 seconds after the click have to cover both the loading of the Quit scene and its delay of
// about 2.5 seconds.
TEST(GameplayScene, MenuQuitLoadsTheQuitSceneWhichEndsTheGame) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 2\nclick /Canvas/MainMenu/Quit\nseconds 5\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(scenes(run), (std::vector<std::string>{"Gameplay#1", "Quit#2"}));
    EXPECT_EQ(run.ofKind("quit").size(), 1u);
}

// The two buttons show the current state and take each other's place: SoundOn is visible while the
// sound is on, and clicking it mutes the game and brings up SoundOff.
TEST(GameplayScene, SoundSwitchOfTheMainMenu) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 2\nclick /Canvas/MainMenu/SoundOn\nworld\n"
                                 "dump /Canvas/MainMenu/SoundOn /Canvas/MainMenu/SoundOff\nprefs\n"
                                 "click /Canvas/MainMenu/SoundOff\nworld\n"
                                 "dump /Canvas/MainMenu/SoundOn /Canvas/MainMenu/SoundOff\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto worlds = run.ofKind("world");
    // The worlds are in script order: the first was taken after muting and the second after
    // switching the sound back on.
    EXPECT_EQ(worlds[0]["volume"], 0.0);
    EXPECT_EQ(worlds[1]["volume"], 1.0);
    // The preference holds the muted state, so 1 means silent. It is read between the two clicks,
    // while the sound is off.
    EXPECT_EQ(run.ofKind("prefs")[0]["values"]["SoundOff"], 1);
    EXPECT_FALSE(run.dumps("/Canvas/MainMenu/SoundOn")[0]["active"].get<bool>());
    EXPECT_TRUE(run.dumps("/Canvas/MainMenu/SoundOff")[0]["active"].get<bool>());
    // The dumps indexed with 0 above are from the muted state; active reads the latest dump, after
    // the second click.
    EXPECT_TRUE(run.active("/Canvas/MainMenu/SoundOn"));
    EXPECT_FALSE(run.active("/Canvas/MainMenu/SoundOff"));
}

// Pausing has to stop both time and sound, and Resume has to bring both back. The tap at 640 360
// hits the middle of the 1280 by 720 screen, outside the menu's buttons, and must not close the
// menu or keep Resume from working.
TEST(GameplayScene, PauseMenuHoldsTheGameAndResumeGoesOn) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick " + kUi +
                                 "/Pause\nworld\ndump /Canvas/PauseMenu\n"
                                 "tap 640 360\n" // the backdrop takes the press
                                 "click /Canvas/PauseMenu/Panel/Resume\nworld\ndump /Canvas/PauseMenu\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto worlds = run.ofKind("world");
    EXPECT_EQ(worlds[0]["timeScale"], 0.0);
    EXPECT_EQ(worlds[0]["volume"], 0.0);
    EXPECT_EQ(worlds[1]["timeScale"], 1.0);
    EXPECT_EQ(worlds[1]["volume"], 1.0);
    EXPECT_TRUE(run.dumps("/Canvas/PauseMenu")[0]["active"].get<bool>());
    EXPECT_FALSE(run.active("/Canvas/PauseMenu"));
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// The pause menu and the restart panel offer the same three kinds of restart.
TEST(GameplayScene, RestartChoicesOfThePauseMenuAndTheRestartPanel) {
    // open is the button that brings up the menu and choice the button inside it. inPlay tells
    // whether the reloaded scene goes on in play or stops at the main menu.
    const struct {
        std::string open, choice, environment;
        bool inPlay;
    } cases[] = {
        {kUi + "/Pause", "/Canvas/PauseMenu/Panel/SameLevel", "/Jail", true},
        {kUi + "/Pause", "/Canvas/PauseMenu/Panel/Classroom", "/Classroom", true},
        {kUi + "/Pause", "/Canvas/PauseMenu/Panel/MainMenu", "/Jail", false},
        {kUi + "/Restart", kUi + "/RestartPanel/Panel/SameLevel", "/Jail", true},
        {kUi + "/Restart", kUi + "/RestartPanel/Panel/SpaceStation", "/SpaceStation", true},
        {kUi + "/Restart", kUi + "/RestartPanel/Panel/MainMenu", "/Jail", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        Session s(Session::ProjectData{});
        const RunResult run =
            s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick " + c.open + "\nclick " + c.choice +
                   "\nframes 2\nworld\ndump /Jail /Classroom /SpaceStation " + kUi + " /Canvas/MainMenu\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Every choice reloads the scene, even the same level and the main menu, so the list has
        // two entries in each row.
        EXPECT_EQ(scenes(run), (std::vector<std::string>{"Gameplay#1", "Gameplay#1"}));
        // Matters most for the pause rows: pausing sets the time scale to 0, and a reload that
        // kept it would leave the new game frozen.
        EXPECT_EQ(run.world()["timeScale"], 1.0);
        for (const std::string env : {"/Jail", "/Classroom", "/SpaceStation"})
            EXPECT_EQ(run.active(env), env == c.environment) << env;
        // Exactly one of the two interfaces may be up after the restart, so both are compared with
        // the same flag, one of them negated.
        EXPECT_EQ(run.active(kUi), c.inPlay);
        EXPECT_EQ(run.active("/Canvas/MainMenu"), !c.inPlay);
        EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
    }
}

// Opens the restart panel, cancels it and then leaves by the Menu button. Unlike the panel's own
// MainMenu choice, this way back keeps the running scene.
TEST(GameplayScene, RestartPanelCancelAndTheMenuButton) {
    Session s(Session::ProjectData{});
    const RunResult run =
        s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick " + kUi + "/Restart\ndump " + kUi +
               "/RestartPanel\nclick " + kUi + "/RestartPanel/Panel/Cancel\nclick " + kUi +
               "/Menu\nframes 2\ndump " + kUi + "/RestartPanel " + kUi + " /Canvas/MainMenu\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.dumps(kUi + "/RestartPanel")[0]["active"].get<bool>());
    EXPECT_FALSE(run.active(kUi + "/RestartPanel"));
    EXPECT_FALSE(run.active(kUi));
    EXPECT_TRUE(run.active("/Canvas/MainMenu"));
    EXPECT_EQ(scenes(run).size(), 1u) << "nothing reloaded";
}

// Presses slow motion twice, since the same button switches it on and off, and then hides the
// buttons and brings them back with the eye icon.
TEST(GameplayScene, SlowMotionAndHidingTheButtons) {
    Session s(Session::ProjectData{});
    // One list of paths for both dumps, so that the hidden and the restored state are taken from
    // the same objects.
    const std::string controls = kUi + "/Menu " + kUi + "/Gravity " + kUi + "/Restart " + kUi + "/Pause " +
                                 kUi + "/SlowMotion " + kUi + "/HideButtons " + kBottom + " " + kUi +
                                 "/EyeIcon";
    const RunResult run =
        s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick " + kUi + "/SlowMotion\nworld\n" + "click " +
               kUi + "/SlowMotion\nworld\nclick " + kUi + "/HideButtons\ndump " + controls + "\nclick " +
               kUi + "/EyeIcon\ndump " + controls + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto worlds = run.ofKind("world");
    // Compared with a small tolerance because 0.15 has no exact binary form; the normal 1.0 below
    // has one and is compared directly.
    EXPECT_NEAR(worlds[0]["timeScale"].get<double>(), 0.15, 1e-6) << "the first press slows time down";
    EXPECT_EQ(worlds[1]["timeScale"], 1.0);
    // Index 0 is the dump after hiding and index 1 the one after the eye icon. The icon itself is
    // left out, as it behaves the other way round and is checked below.
    for (const std::string path :
         {"/Menu", "/Gravity", "/Restart", "/Pause", "/SlowMotion", "/HideButtons", "/Bottom"}) {
        const auto d = run.dumps(kUi + path);
        EXPECT_FALSE(d[0]["active"].get<bool>()) << path;
        EXPECT_TRUE(d[1]["active"].get<bool>()) << path;
    }
    const auto eye = run.dumps(kUi + "/EyeIcon");
    EXPECT_TRUE(eye[0]["active"].get<bool>());
    EXPECT_FALSE(eye[1]["active"].get<bool>());
}

TEST(GameplayScene, AdvertisedButtonsArmAfterTheirBreak) {
    Session s(Session::ProjectData{});
    const RunResult run =
        s.play(playAndArm("Guns", "Ufo") + "dump /Canvas/AdsCountdown\nseconds 3.1\ndump /Targeting\n" +
               "click " + kUi + "/UfoControls/Back\n" + arm("Specials", "BlackHole") +
               "seconds 4.4\ndump /Targeting /Canvas/AdsCountdown\ntap " + gameplayPixel(kGuardDesk) +
               "\nframes 3\ncount /BlackHole\ndump " + kBottom + "/BlackHolePlaced\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The first dump is taken right after the UFO's button, so the countdown must already show;
    // the last one is taken after the second wait.
    EXPECT_TRUE(run.dumps("/Canvas/AdsCountdown")[0]["active"].get<bool>());
    EXPECT_FALSE(run.active("/Canvas/AdsCountdown")) << "the countdown hides itself";
    const auto targeting = run.dumps("/Targeting");
    // Reads a flag out of one given dump, because the two dumps of /Targeting are judged
    // separately. A dump without a MousePosition component counts as not selected.
    auto flag = [](const json& d, const char* name) {
        for (const auto& c : d["components"])
            if (c["type"] == "MousePosition") return c["fields"][name].get<bool>();
        return false;
    };
    EXPECT_TRUE(flag(targeting[0], "attack9Selected"));
    EXPECT_TRUE(flag(targeting[1], "attack13Selected"));
    EXPECT_EQ(run.count("/BlackHole"), 1);
    EXPECT_TRUE(run.active(kBottom + "/BlackHolePlaced"));
    EXPECT_EQ(withoutClicks(run.clips("oneshot")), std::vector<std::string>{"blackHole"});
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Clicks Heavy twice in one run: before the advertisement, when it must do nothing, and after it
// has been closed, when it must arm the shell.
TEST(GameplayScene, TheHeavyAttackIsUnlockedByARewardedAdvertisement) {
    Session s(Session::ProjectData{});
    const std::string watch = "click " + kBottom + "/Explosives/WatchAd\n";
    const RunResult run =
        s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick " + kBottom + "/Tabs/Explosives\nclick " +
               kBottom + "/Explosives/Heavy\ndump /Targeting\n" + watch + "seconds 1\n" + watch +
               "frames 1\nads close\nframes 2\ndump " + kBottom + "/Explosives/WatchAd\nclick " + kBottom +
               "/Explosives/Heavy\ntap " + gameplayPixel(kGuardDesk) + "\nframes 5\ncount /HeavyShell\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // /Targeting is dumped once, between the first click on Heavy and the advertisement, so this
    // is the locked state.
    EXPECT_EQ(run.field("/Targeting", "MousePosition", "attack5Selected"), false) << "locked at first";
    // Earning the reward also takes the advertisement's button away; the shell counted next shows
    // that Heavy itself now works.
    EXPECT_FALSE(run.active(kBottom + "/Explosives/WatchAd"));
    EXPECT_EQ(run.count("/HeavyShell"), 1);
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

} // namespace
