// The set pieces of the shipped Gameplay scene, played through sandbox-run where a player meets them: the
// jail's fuel drums and roadblock, the roof over its cells, the rubble of the massive strike; the
// classroom's hanging lamps; the space station's lift pads, swimmer, drone and airlock.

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

// Has internal linkage through the unnamed namespace, as have the helpers below, so test sources
// linked together can each define these names.
const std::string kBottom = "/Canvas/GameplayUi/Bottom";

// Clicks the tab before the attack, since the tab shows the panel in which the attack's button
// lies.
std::string arm(const std::string& panel, const std::string& attack) {
    return "click " + kBottom + "/Tabs/" + panel + "\nclick " + kBottom + "/" + panel + "/" + attack + "\n";
}

/// Plays `script` in environment `level` (0 jail, 1 classroom, 2 space station), straight into play.
RunResult play(int level, const std::string& script) {
    // The preferences are stored before the game starts, so the scene opens in the wanted
    // environment with the gameplay interface up. Scripts can therefore begin with arm, without a
    // click on Play.
    Session s(Session::ProjectData{});
    s.setPrefs({{"MyLevel", level}, {"DirectPlay", 1}});
    RunResult run = s.play("frames 3\n" + script);
    // An EXPECT and not an ASSERT, because the fatal form returns without a value and cannot be
    // used in a function that returns a RunResult. A failed run is reported here and the caller
    // still goes on with its checks.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

// Matches whole lines, so a line that merely contains the text does not count.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::ranges::find(lines, line) != lines.end();
}

// Returns the fields of the component that makes an object a breakable structure. If a dump has
// none, the failure is reported with its path and an empty object is returned, as a fatal
// assertion is not possible in a function with a result.
json reaction(const json& dump) {
    for (const auto& c : dump["components"])
        if (c["type"] == "OnTriggerEnablePieces") return c["fields"];
    ADD_FAILURE() << dump["path"] << " is no structure";
    return json::object();
}

// One pistol shot at the first drum has to be enough for both: the first explosion reaches the
// drum beside it.
TEST(GameplaySetPieces, AShotAtAFuelDrumSetsItOffAndItsBlastSetsOffTheNextOne) {
    const RunResult run = play(0, arm("Guns", "Pistol") + "tap " + gameplayPixel(Point{11, 0.7, -1.2}) +
                                      "\nframes 40\ncount /Explosion\ndump /Jail/Drum1 /Jail/Drum2\n"
                                      "frames 500\ncount /Explosion\n");
    EXPECT_FALSE(run.dumps("/Jail/Drum1").at(0)["active"]) << "the drum that was shot is gone";
    EXPECT_FALSE(run.dumps("/Jail/Drum2").at(0)["active"]) << "and the one beside it";
    // The counts come in script order: two explosions 40 frames after the shot, none 500 frames
    // later. The first count must be early enough that both still exist.
    EXPECT_EQ(run.counts(), (std::vector<int>{2, 0})) << "one explosion each, tidied away";
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Places the tank on the roadblock instead of driving it there, so the result does not depend on
// steering. It is armed first, so that it is the tank in play that arrives.
TEST(GameplaySetPieces, TheTankKnocksTheRoadblockFlat) {
    const RunResult run = play(
        0, arm("Guns", "Tank") + "frames 5\ndump /Jail/Roadblock\nplace /TankRig/Tank 9 0.7 -4\nframes 5\n"
                                 "dump /Jail/Roadblock /Jail/RoadblockDown\n");
    const auto standing = run.dumps("/Jail/Roadblock");
    ASSERT_EQ(standing.size(), 2u);
    // Index 0 is from before the tank was placed and index 1 from five frames after. The fallen
    // version is a separate object that takes the standing one's place.
    EXPECT_TRUE(standing[0]["active"]) << "standing until the tank comes";
    EXPECT_FALSE(standing[1]["active"]);
    EXPECT_TRUE(run.active("/Jail/RoadblockDown"));
}

// The wall's health is set to 1 so that a single pistol shot breaks it; the test is about what
// follows from the break, not about how much the wall can take.
TEST(GameplaySetPieces, ACellWallThatBreaksBringsDownTheRoofAndTheCellLamps) {
    const RunResult run =
        play(0, "set /Jail/CellWall1 OnTriggerEnablePieces.health 1\n" + arm("Guns", "Pistol") + "tap " +
                    gameplayPixel(Point{15, 2.5, -5.5}) +
                    "\nframes 30\ndump /Jail/CellRoof /Jail/CellLamps /Jail/CellRoofRubble "
                    "/Jail/CellRoofRubble/Slab1\nseconds 4\ndump /Jail/CellRoofRubble/Slab1\n");
    EXPECT_FALSE(run.active("/Jail/CellRoof"));
    EXPECT_FALSE(run.active("/Jail/CellLamps"));
    EXPECT_TRUE(run.active("/Jail/CellRoofRubble"));
    // The slab is dumped half a second after the shot and again 4 seconds later. The height is
    // judged in the later dump, when the slab has had time to fall.
    const auto slab = run.dumps("/Jail/CellRoofRubble/Slab1");
    ASSERT_EQ(slab.size(), 2u);
    EXPECT_LT(slab[1]["position"][1].get<double>(), 2) << "the roof's slabs fall on the cells";
}

// The structure keeps two marks, one for each way of being hit. The shell is aimed at a prop on
// purpose: a direct hit would set the other mark and say nothing about the chunks.
TEST(GameplaySetPieces, TheMassiveStrikeShakesChunksLooseThatBreakStructuresThroughTheirSecondHitPath) {
    // The heavy shell sets off the strike on a prop, away from the structure; a chunk from the ceiling
    // breaks it. The reactor takes its coolant pipes with it.
    const struct {
        int level;
        Point prop;
        std::string structure, more;
    } cases[] = {{0, {4, 1.2, 8}, "/Jail/GuardDesk", ""},
                 {2, {13, 1.2, -12}, "/SpaceStation/Reactor", "/SpaceStation/ReactorPipes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.structure);
        std::string look = "dump " + c.structure;
        if (!c.more.empty()) look += " " + c.more + "/Intact " + c.more + "/Pieces";
        // The Heavy button is unlocked by setting its field, which saves playing an advertisement
        // first. The 8 seconds cover the shell's flight, the strike and the fall of the chunks.
        const RunResult run =
            play(c.level, "set " + kBottom + "/Explosives/Heavy Button.interactable true\n" +
                              arm("Explosives", "Heavy") + "tap " + gameplayPixel(c.prop) + "\nseconds 8\n" +
                              look + "\n");
        const json structure = reaction(run.dump(c.structure));
        // oneTimeUsage1 is the mark of the chunk's path and oneTimeUsage that of an ordinary hit,
        // so exactly this pair of values shows which one broke the structure.
        EXPECT_EQ(structure["oneTimeUsage1"], true) << "broken by a chunk";
        EXPECT_EQ(structure["oneTimeUsage"], false) << "and not by the shell";
        EXPECT_TRUE(has(run.logLines(), "MyCall"));
        if (c.more.empty()) continue;
        EXPECT_FALSE(run.active(c.more + "/Intact"));
        EXPECT_TRUE(run.active(c.more + "/Pieces")) << "the more pieces come out with the structure's";
    }
}

// The y of a dumped position, as y points up in these scenes.
double height(const json& dump) {
    return dump["position"][1].get<double>();
}

// Two separate runs: in the first a shot must bring down one lamp and leave its neighbour, in the
// second the strike must bring down all three.
TEST(GameplaySetPieces, AHangingLampDropsWhenAShotReachesItAndTheMassiveStrikeDropsThemAll) {
    const RunResult shot = play(1, arm("Guns", "Pistol") + "tap " + gameplayPixel(Point{2, 8, -6}) +
                                       "\nseconds 3\ndump /Classroom/Lamp1 /Classroom/Lamp2\n");
    EXPECT_LT(height(shot.dump("/Classroom/Lamp1")), 2) << "the lamp that was shot lies on the floor";
    // The untouched lamp has to stay at its height of 8 almost exactly, which shows that the
    // shot's effect does not spread to it.
    EXPECT_NEAR(height(shot.dump("/Classroom/Lamp2")), 8, 0.01) << "the others still hang";
    const RunResult strike =
        play(1, "call /GameManager GameManager.Category1MassiveAttack5\nseconds 4\ndump /Classroom/Lamp1 "
                "/Classroom/Lamp2 /Classroom/Lamp3\n");
    for (const char* lamp : {"/Classroom/Lamp1", "/Classroom/Lamp2", "/Classroom/Lamp3"})
        EXPECT_LT(height(strike.dump(lamp)), 2) << lamp;
}

// Follows two bodies: a crate that belongs to the pad from the start and a cargo crate that is
// placed on it at the beginning of the script.
TEST(GameplaySetPieces, ALiftPadFloatsWhatRidesItAndWhatIsPutOnIt) {
    const std::string crate = "/SpaceStation/Cargo1";
    std::string script = "place " + crate + " 4.5 1 6.5\n";
    // Eight samples 15 frames apart cover 120 frames, or two seconds of floating.
    for (int k = 0; k < 8; ++k)
        script += "frames 15\ndump /SpaceStation/LiftCrate1 " + crate + "\n";
    const RunResult run = play(2, script);
    // Both elements are made std::string so that the braced list has a single element type, which
    // the loop needs.
    for (const std::string& path : {std::string("/SpaceStation/LiftCrate1"), crate}) {
        // The highest point and the lift flag are gathered over all samples, because a crate may
        // be sinking or off the pad again in the last one, and the two need not show in the same
        // sample.
        double highest = 0;
        bool lifted = false;
        for (const auto& d : run.dumps(path)) {
            highest = std::max(highest, height(d));
            lifted = lifted || fieldOf(d, "OnTriggerGravityUp", "canLerp").get<bool>();
        }
        EXPECT_TRUE(lifted) << path;
        EXPECT_GT(highest, 3) << path << " rises over the pad";
    }
}

// Compares two dumps 10 seconds apart: the height may change by one unit at most, yet position and
// rotation must not be the same as before.
TEST(GameplaySetPieces, TheAstronautSwimsInTheAirWhateverTheDecksGravity) {
    const RunResult run = play(2, "dump /SpaceStation/Astronaut\nseconds 10\ndump /SpaceStation/Astronaut\n");
    const auto d = run.dumps("/SpaceStation/Astronaut");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_NEAR(height(d[1]), height(d[0]), 1) << "it neither falls nor flies off";
    EXPECT_NE(d[1]["position"], d[0]["position"]) << "it drifts";
    EXPECT_NE(d[1]["rotation"], d[0]["rotation"]) << "and turns";
    bool swims = false;
    for (const auto& c : d[1]["components"])
        swims = swims || c["type"] == "SwimController";
    EXPECT_TRUE(swims);
}

// The drone is dumped before the shot and 2 seconds after it; the beacon's lamp is then sampled
// six times, ten frames apart, which covers one second.
TEST(GameplaySetPieces, AShotFreezesTheDroneAndStopsItsBeacon) {
    std::string script = "dump /SpaceStation/Drone\n" + arm("Guns", "Pistol") + "tap " +
                         gameplayPixel(Point{6, 9, 8}) + "\nseconds 2\ndump /SpaceStation/Drone\n";
    for (int k = 0; k < 6; ++k)
        script += "frames 10\ndump /SpaceStation/Drone/Beacon/Lamp\n";
    const RunResult run = play(2, script + "count /Explosion\n");
    const auto drone = run.dumps("/SpaceStation/Drone");
    ASSERT_EQ(drone.size(), 2u);
    // A body that is not kinematic is moved by the physics; switching it to kinematic is what
    // holds the drone in place.
    EXPECT_EQ(fieldOf(drone[0], "RigidBody", "isKinematic"), false);
    EXPECT_EQ(fieldOf(drone[1], "RigidBody", "isKinematic"), true) << "frozen where it was hit";
    const std::vector<bool> blinks = run.activity("/SpaceStation/Drone/Beacon/Lamp");
    // The lamp may have stopped lit or dark, so the samples are compared with the first one and
    // not with a fixed state.
    EXPECT_TRUE(std::ranges::all_of(blinks, [&](bool on) { return on == blinks.front(); }))
        << "no more blinking";
    EXPECT_EQ(run.count("/Explosion"), 0) << "its charge freezes, it does not explode";
}

// Checks a chain: the weakened hatch breaks from one shot, the vent behind it takes the collider
// off the canisters' shells, and without it they fall through the deck.
TEST(GameplaySetPieces, WhenTheAirlockHatchBreaksItsVentStripsTheCanistersWhichDropOutOfTheStation) {
    const RunResult run = play(2, "set /SpaceStation/AirlockHatch OnTriggerEnablePieces.health 1\n" +
                                      arm("Guns", "Pistol") + "tap " + gameplayPixel(Point{1, 0.3, -5}) +
                                      "\nseconds 1\ndump /SpaceStation/Canister1/Shell\nseconds 5\n"
                                      "count /SpaceStation/Canister1\ncount /SpaceStation/Canister2\n"
                                      "count /SpaceStation/Canister3\n");
    // Looks for a BoxCollider among the shell's components one second after the shot; the
    // canisters themselves are counted 5 seconds later, when they must be gone.
    bool solid = false;
    const json shell = run.dump("/SpaceStation/Canister1/Shell");
    for (const auto& c : shell["components"])
        solid = solid || c["type"] == "BoxCollider";
    EXPECT_FALSE(solid) << "the vent took the canister's shell";
    EXPECT_EQ(run.counts(), (std::vector<int>{0, 0, 0})) << "through the deck and into the void";
}

// The firework calls in a bomber. It is sampled every half second for 8 seconds, and its path, its
// releases and the missile's end are read from these samples.
TEST(GameplaySetPieces, TheBomberTurnsInOverTheRoomLaunchesAtTheTargetDropsFlaresAndFliesStraightOut) {
    const Point target{-0.5, 1.5, -11.8}; // the guard desk
    std::string script = arm("Explosives", "Firework") + "tap " + gameplayPixel(target) + "\n";
    // Each of the 16 rounds adds one dump and two counts. That makes 32 counts, and the one of
    // /Bomblet at the end makes 33: the missile has the even indices below 32, the flare the odd
    // ones, and index 32 is the bomblets.
    for (int k = 0; k < 16; ++k)
        script += "seconds 0.5\ndump /Bomber\ncount /Missile\ncount /Flare1\n";
    const RunResult run = play(0, script + "dump /Missile /Flare1 /Jail/GuardDesk\ncount /Bomblet\n");
    EXPECT_EQ(std::ranges::count(run.logLines(), "Called"), 1) << "one redirect over the room";
    // Collects the bomber's destinations in order. Repeats in neighbouring samples are joined into
    // one leg, and samples whose destination is not a string are skipped.
    std::vector<std::string> legs;
    for (const auto& d : run.dumps("/Bomber")) {
        const json to = fieldOf(d, "PlaneLerp", "destination");
        if (to.is_string() && (legs.empty() || legs.back() != to)) legs.push_back(to);
    }
    EXPECT_EQ(legs, (std::vector<std::string>{"/AttackProps/BomberApproach", "/AttackProps/BomberRunIn",
                                              "/AttackProps/FlightEnd"}))
        << "in on its approach, turned toward the run-in, then straight out";
    const auto counts = run.counts();
    ASSERT_EQ(counts.size(), 33u);
    // While they hang on the bomber their paths begin with its own, so /Missile and /Flare1 at the
    // top level count 0 until they are let go.
    EXPECT_EQ(counts[0], 0) << "the missile and the flares ride the bomber at first";
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[30], 1) << "the missile was released";
    EXPECT_EQ(counts[31], 1) << "a flare was let go";
    const json missile = run.dump("/Missile");
    // At the desk ("break"), unless the firework's own charge and blast broke the desk first and threw its
    // pieces off the spot, leaving the missile nothing to meet there.
    const bool deskBroken =
        fieldOf(run.dump("/Jail/GuardDesk"), "OnTriggerEnablePieces", "oneTimeUsage").get<bool>();
    EXPECT_TRUE(fieldOf(missile, "OnTriggerExplode", "oneTimeusage1").get<bool>() || deskBroken)
        << "it went off at the desk";
    // Whichever way the desk broke, the missile has to end near it: with the target at z = -11.8,
    // anything between -13.3 and -10.3 passes.
    EXPECT_NEAR(missile["position"][2].get<double>(), target.z, 1.5);
    EXPECT_GE(counts[32], 1) << "the bay still drops its bombs";
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// Uses the same place at the wall twice, so that the charge's arming is the one thing that
// differs. The first contact comes 2 frames after the throw and is watched for 6; the second comes
// more than 2.5 seconds later.
TEST(GameplaySetPieces, AGrenadeIsArmedForContactsOnlyASecondAfterItsThrow) {
    const std::string grenade = "/Grenade/Charge";
    // Put against the wall while still unarmed, then again once armed.
    const RunResult run = play(0, arm("Explosives", "Grenade") + "tap " + gameplayPixel(Point{3, 0, 6}) +
                                      "\nframes 2\nplace /Grenade 0 3 -16.7\nframes 6\ndump " + grenade +
                                      "\ncount /Explosion\nseconds 2.5\ndump " + grenade +
                                      "\nplace /Grenade 0 3 -16.7\nframes 6\ncount /Explosion\n");
    const auto d = run.dumps(grenade);
    ASSERT_EQ(d.size(), 2u);
    // The flag is set while contacts are still ignored and cleared once the grenade is armed, so
    // true here means unarmed.
    EXPECT_EQ(fieldOf(d[0], "OnTriggerExplode", "takeColAfterTime"), true);
    EXPECT_EQ(fieldOf(d[1], "OnTriggerExplode", "takeColAfterTime"), false);
    const auto explosions = run.counts();
    ASSERT_EQ(explosions.size(), 2u);
    EXPECT_EQ(explosions[0], 0) << "the wall does not set it off while it is unarmed";
    EXPECT_GE(explosions[1], 1) << "and does once it is armed";
}

// Follows the whole cycle: the advertisement is watched, Heavy is unlocked, one shell is fired,
// and 10 seconds later the button is locked again.
TEST(GameplaySetPieces, AWatchedAdBuysOneHeavyShellAfterWhichTheButtonLocksAgain) {
    const std::string explosives = kBottom + "/Explosives";
    const RunResult run =
        play(0, "click " + kBottom + "/Tabs/Explosives\ndump " + explosives + "/Rocket\nclick " + explosives +
                    "/WatchAd\nseconds 1\nclick " + explosives + "/WatchAd\nframes 1\nads close\nframes 2\n" +
                    arm("Explosives", "Heavy") + "dump " + explosives + "/Heavy " + explosives +
                    "/WatchAd\ntap " + gameplayPixel(Point{4, 1.2, 8}) + "\nseconds 10\ndump " + explosives +
                    "/Heavy " + explosives + "/WatchAd\n");
    EXPECT_EQ(fieldOf(run.dump(explosives + "/Rocket"), "Image", "sprite"), "attackButton")
        << "the row's pictures are reset when it opens";
    // Both buttons are dumped twice, before the shot and after the 10 seconds. They have to change
    // in opposite ways: while Heavy can be pressed the advertisement's button is hidden, and the
    // other way round.
    const auto heavy = run.dumps(explosives + "/Heavy"), ad = run.dumps(explosives + "/WatchAd");
    ASSERT_EQ(heavy.size(), 2u);
    ASSERT_EQ(ad.size(), 2u);
    EXPECT_EQ(fieldOf(heavy[0], "Button", "interactable"), true) << "the reward unlocks it";
    EXPECT_FALSE(ad[0]["active"]);
    EXPECT_EQ(fieldOf(heavy[1], "Button", "interactable"), false) << "its shell spent, it locks again";
    EXPECT_TRUE(ad[1]["active"]) << "behind the advertisement's button";
}

// Goes through the purchase twice. The second press is given 2 frames instead of the second that
// the first one waits, so it passes only if an advertisement is already loaded.
TEST(GameplaySetPieces, TheSecondRewardedSlotServesTheNextHeavyShellWhileTheFirstIsSpent) {
    const std::string explosives = kBottom + "/Explosives";
    // One press: the advertisement it asked for shows once it has loaded.
    const std::string watch = "click " + explosives + "/WatchAd\nseconds 1\nads close\nframes 2\n";
    // The 10 seconds let the shell be spent and the button lock again; without that there would be
    // no button for a second advertisement to press.
    const std::string fire =
        arm("Explosives", "Heavy") + "tap " + gameplayPixel(Point{4, 1.2, 8}) + "\nseconds 10\n";
    // The first press asks both slots for one; the first slot's is shown and spent; the second press finds
    // the second slot's ready at once.
    const RunResult run =
        play(0, "click " + kBottom + "/Tabs/Explosives\n" + watch + fire + "click " + explosives +
                    "/WatchAd\nframes 2\nads close\nframes 2\ndump " + explosives + "/Heavy\n");
    // Keeps the show actions of rewarded advertisements, in order, out of all that the advertising
    // recorded. The text includes the unit, so two different texts mean two different slots.
    std::vector<std::string> shows;
    for (const std::string& action : run.adActions())
        if (action.starts_with("show rewarded")) shows.push_back(action);
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_NE(shows[0], shows[1]) << "two slots, two units";
    // The reward of the second slot has to be logged exactly once: it served the second press and
    // not the first.
    EXPECT_EQ(std::ranges::count_if(
                  run.logLines(),
                  [](const std::string& l) { return l.starts_with("User earned Secondary_Reward"); }),
              1);
    EXPECT_EQ(fieldOf(run.dump(explosives + "/Heavy"), "Button", "interactable"), true) << "unlocked again";
}

} // namespace
