// The world's reactions in the shipped Gameplay scene (data/), played through sandbox-run in the jail:
// launched attacks set the damage per hit and tidy themselves away, the drop from above falls, the magnet's
// and the black hole's fields pull the props and let them go, explosions set props on fire, and heavy play
// leaves nothing behind.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::fieldOf;
using game_test::gameplayPixel;
using game_test::Point;
using game_test::RunResult;
using game_test::Session;
using game_test::withoutClicks;
using nlohmann::json;

namespace {

// World coordinates, not screen ones: gameplayPixel turns such a point into the pixel a script
// line taps, so moving one of these points moves the aim of every test that uses it.
const Point kGuardDesk{0, 1.5, -11}; // tagged "Hit"
const Point kFloorByTheCrates{3, 0, 6};
const std::string kBottom = "/Canvas/GameplayUi/Bottom";
const std::string kCrate = "/Jail/Crate1"; // at (4, 0.7, 8)

// Opens the panel's tab first, then clicks the attack's button inside it. The panel name goes into
// both paths, so a tab and its panel must share one name. The text ends with a newline, so callers
// append the tap directly.
std::string arm(const std::string& panel, const std::string& attack) {
    return "click " + kBottom + "/Tabs/" + panel + "\nclick " + kBottom + "/" + panel + "/" + attack + "\n";
}

// Each call plays in a Session of its own, so no test sees what another left behind. The prologue
// enters play through the main menu before the caller's lines run. Failures here are EXPECTs, so
// the result is returned even from a failed run, and callers assert the sizes they index.
RunResult play(const std::string& script) {
    Session s(Session::ProjectData{});
    // The Heavy button is unlocked here as a watched rewarded advertisement would.
    RunResult run = s.play("frames 3\nclick /Canvas/MainMenu/Play\nset " + kBottom +
                           "/Explosives/Heavy Button.interactable true\n" + script);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // front() is safe on the message side because gtest evaluates the streamed text only when the
    // check fails, that is, when there is at least one line.
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
    return run;
}

json pull(const json& dump, const std::string& name) {
    return fieldOf(dump, "OnTriggerGravityUp", name);
}

// All launches share one run, and no two neighbouring values are equal (5, 60, 98, 20, 35, 98). An
// attack that failed to set its damage would leave the previous value standing and fail its case.
TEST(GameplayReactions, EachLaunchedAttackSetsItsDamagePerHit) {
    const struct {
        std::string panel, attack;
        int damage;
    } cases[] = {{"Explosives", "Rocket", 60},
                 {"Explosives", "Heavy", 98},
                 {"Guns", "Pistol", 20},
                 {"Guns", "Shotgun", 35},
                 {"Specials", "Mine", 98}};
    std::string script = "dump /GameManager\n";
    for (const auto& c : cases)
        script +=
            arm(c.panel, c.attack) + "tap " + gameplayPixel(kGuardDesk) + "\nframes 2\ndump /GameManager\n";
    const RunResult run = play(script);
    const auto d = run.dumps("/GameManager");
    // One dump before the launches and one after each: five cases give six dumps, and d[i + 1]
    // belongs to cases[i].
    ASSERT_EQ(d.size(), std::size(cases) + 1);
    EXPECT_EQ(fieldOf(d[0], "GameManager", "impactValue"), 5) << "before any launch";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fieldOf(d[i + 1], "GameManager", "impactValue"), cases[i].damage) << cases[i].attack;
}

TEST(GameplayReactions, ShotsAndEffectsAreGoneWhenTheirTimeIsOver) {
    const RunResult run = play(arm("Explosives", "Rocket") + "tap " + gameplayPixel(kGuardDesk) +
                               "\nframes 60\ncount /Rocket\ncount /ImpactEffect\n"
                               "frames 330\ncount /Rocket\ncount /ImpactEffect\n");
    // Counts follow the script's order: rocket and effect 60 frames after the tap, then both again
    // 330 frames later.
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0]["n"], 1);
    EXPECT_EQ(counts[1]["n"], 1);
    // Its flight slows the game to half speed: 3 s of game time are 6 s.
    EXPECT_EQ(counts[2]["n"], 0) << "the rocket goes 3 s after its launch";
    EXPECT_EQ(counts[3]["n"], 0) << "and its impact effect 3 s after it appeared";
}

TEST(GameplayReactions, TheDropFromAboveFallsOnceItHasArrived) {
    const RunResult run =
        play(arm("Specials", "AirDrop") + "tap " + gameplayPixel(kGuardDesk) +
             "\nframes 30\ndump /AirDrop\nframes 30\ndump /AirDrop\nframes 300\ncount /AirDrop\n");
    const auto d = run.dumps("/AirDrop");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(fieldOf(d[0], "RigidBody", "useGravity"), true);
    // Gravity being switched on does not prove a fall, so the height must also drop by more than 2
    // within the 30 frames between the dumps: from 8, say, to below 6.
    EXPECT_LT(d[1]["position"][1].get<float>(), d[0]["position"][1].get<float>() - 2) << "falls, not hovers";
    EXPECT_EQ(run.count("/AirDrop"), 0);
}

// The crate is dumped 30, 90 and 390 frames after the tap: caught by the field, on its way, and
// after the magnet has gone.
TEST(GameplayReactions, TheMagnetsFieldPullsThePropsForItsLifeAndLetsThemGo) {
    const RunResult run = play(arm("Specials", "Magnet") + "tap " + gameplayPixel(kFloorByTheCrates) +
                               "\nframes 30\n" + "dump /Magnet/Pull " + kCrate + "\nframes 60\ndump " +
                               kCrate + "\nframes 300\ncount /Magnet\ndump " + kCrate + "\n");
    const auto d = run.dumps(kCrate);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(pull(d[0], "oneTimeUsage2"), true);
    EXPECT_NEAR(pull(d[0], "speed").get<float>(), 0.15, 1e-6);
    // The magnet's pull object and the crate are dumped by one script line, so both positions
    // belong to the same moment.
    EXPECT_EQ(pull(d[0], "destination"), run.dump("/Magnet/Pull")["position"]);
    EXPECT_NE(d[1]["position"], d[0]["position"]) << "drawn toward the magnet";
    EXPECT_EQ(run.count("/Magnet"), 0) << "the magnet is gone after its time";
    EXPECT_EQ(pull(d[2], "canLerp"), false) << "and the field's exit lets the crate fall";
    // On release the speed falls back to a tenth of the 0.15 seen during the pull.
    EXPECT_NEAR(pull(d[2], "speed").get<float>(), 0.015, 1e-7);
}

TEST(GameplayReactions, TheBlackHolePullsHardAndClosesByItself) {
    // Its button comes with an advertisement break; here the attack is armed directly.
    const RunResult run =
        play("activate /Targeting\ncall /Targeting MousePosition.Attack13Selected\ntap " +
             gameplayPixel(kFloorByTheCrates) + "\nframes 30\ndump " + kCrate + " " + kBottom +
             "/BlackHolePlaced\nframes 200\ndump " + kBottom +
             "/BlackHolePlaced\nframes 160\ncount /BlackHole\ncount /Collapse\ndump " + kCrate + "\n");
    const auto d = run.dumps(kCrate);
    ASSERT_EQ(d.size(), 2u);
    // Five times the magnet's 0.15.
    EXPECT_NEAR(pull(d[0], "speed").get<float>(), 0.75, 1e-5);
    EXPECT_EQ(pull(d[0], "hasNotTimer"), true);
    EXPECT_EQ(run.count("/BlackHole"), 0);
    EXPECT_EQ(run.count("/Collapse"), 1) << "it collapses with a warp";
    // The props it flings may break a structure on their way, with that structure's cue.
    std::vector<std::string> cues = withoutClicks(run.clips("oneshot"));
    // The comparison below is exact in content and order, so only the cues that chance can add are
    // dropped; any other extra cue still fails the test.
    std::erase_if(cues, [](const std::string& c) { return c.starts_with("buildingSmash"); });
    EXPECT_EQ(cues, (std::vector<std::string>{"blackHole", "ufoWarp"}));
    EXPECT_EQ(pull(d[1], "canLerp"), false);
    const auto notice = run.dumps(kBottom + "/BlackHolePlaced");
    ASSERT_EQ(notice.size(), 2u);
    EXPECT_TRUE(notice[0]["active"]);
    EXPECT_FALSE(notice[1]["active"]) << "the notice hides itself";
}

TEST(GameplayReactions, ABottleThatFallsToTheFloorBreaksIntoABurningPatch) {
    const RunResult run = play("place /Jail/Bottle3 1 3 13\nframes 60\ncount /BottleFire\n"
                               "dump /Jail/Bottle3 /BottleFire\nframes 330\ncount /BottleFire\n");
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0]["n"], 1);
    // The bottle is switched off rather than removed, which is why it can still be dumped after
    // breaking.
    EXPECT_FALSE(run.active("/Jail/Bottle3"));
    const json patch = run.dump("/BottleFire");
    EXPECT_NEAR(patch["position"][1].get<float>(), 0.35, 0.1) << "where the bottle landed";
    EXPECT_EQ(counts[1]["n"], 0) << "the patch burns out";
}

// The bomb lies at (3, 0, 6) and the crate at (4, 0.7, 8), about 2.3 units apart. The fire is
// counted as a child of the crate, so a fire elsewhere does not satisfy the test.
TEST(GameplayReactions, AnExplosionSetsNearbyPropsOnFireForAWhile) {
    const RunResult run = play(arm("Explosives", "Bomb") + "tap " + gameplayPixel(kFloorByTheCrates) +
                               "\nframes 2\nclick /Canvas/GameplayUi/Detonate\nframes 10\ncount " + kCrate +
                               "/Fire\ndump " + kCrate + "\nframes 500\ncount " + kCrate + "/Fire\n");
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0]["n"], 1);
    EXPECT_EQ(pull(run.dump(kCrate), "oneTimeUsage3"), true);
    EXPECT_EQ(counts[1]["n"], 0) << "the fire burns out";
}

// The three dumps show the button after arming, after planting and right after detonating; the
// first proves that arming alone does not disable it.
TEST(GameplayReactions, TheBombButtonRestsWhileAPlantedBombWaitsForItsDetonation) {
    const std::string bomb = kBottom + "/Explosives/Bomb";
    const RunResult run =
        play(arm("Explosives", "Bomb") + "dump " + bomb + "\ntap " + gameplayPixel(kFloorByTheCrates) +
             "\nframes 2\ndump " + bomb + "\nclick /Canvas/GameplayUi/Detonate\ndump " + bomb + "\n");
    const auto d = run.dumps(bomb);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(fieldOf(d[0], "Button", "interactable"), true);
    EXPECT_EQ(fieldOf(d[1], "Button", "interactable"), false);
    EXPECT_EQ(fieldOf(d[2], "Button", "interactable"), true);
}

TEST(GameplayReactions, SixtySecondsOfHeavyPlayLeaveNothingBehind) {
    const std::vector<std::pair<std::string, std::string>> attacks = {
        {"Explosives", "Rocket"}, {"Explosives", "Grenade"}, {"Explosives", "Firework"},
        {"Explosives", "Heavy"},  {"Guns", "Pistol"},        {"Guns", "Shotgun"},
        {"Specials", "Mine"},     {"Specials", "AirDrop"},   {"Specials", "Magnet"}};
    const std::vector<std::string> copies = {
        "Rocket",  "Grenade", "Firework", "HeavyShell", "PistolShot",   "ShotgunShot", "Mine",
        "AirDrop", "Magnet",  "Bomb",     "Explosion",  "ImpactEffect", "BlackHole",   "Fire"};
    std::string script;
    const std::string tap = "tap " + gameplayPixel(kGuardDesk) + "\n";
    for (int round = 0; round < 19; ++round) {
        for (const auto& [panel, attack] : attacks)
            script += arm(panel, attack) + tap + tap + "frames 12\n";
        // The bomb stands apart from the list because it needs its detonation: its button stays
        // disabled while a bomb waits, so the next round could not arm it otherwise.
        script +=
            arm("Explosives", "Bomb") + tap + "frames 5\nclick /Canvas/GameplayUi/Detonate\nframes 20\n";
    }
    std::string counts;
    for (const auto& c : copies)
        counts += "count /" + c + "\n";
    // The world line comes before the 35 seconds of waiting, so the 60 seconds checked below are
    // play alone.
    const RunResult run = play(script + "world\n" + counts + "seconds 35\n" + counts);
    EXPECT_GE(run.world()["time"].get<double>(), 60);
    const auto n = run.ofKind("count");
    // The same count lines run twice, so the results form two halves: with 14 names, Rocket is
    // n[0] during play and n[14] after the wait.
    ASSERT_EQ(n.size(), 2 * copies.size());
    int during = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        during += n[i]["n"].get<int>();
        EXPECT_EQ(n[copies.size() + i]["n"], 0)
            << copies[i] << " is tidied away (" << n[i]["n"] << " during play)";
    }
    // Keeps the zeros above from passing emptily: if the taps had launched nothing, every later
    // count would be zero as well.
    EXPECT_GT(during, 10) << "the play did leave copies about while it went on";
}

} // namespace
