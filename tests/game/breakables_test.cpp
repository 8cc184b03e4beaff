// Breakable structures and their companions, played through sandbox-run on the scene of
// tests/scenarios/breakables: structures with 2-unit trigger volumes along the x axis (a wall with its own
// mesh at x = 0, a glass pane of health 500 at 10, a pane of default health at 20, a silent structure with
// a short list of originals at 30, one with an empty list at 40), kinematic trigger "bullets" tagged
// "break", "break3" and "Hit" that the script places into them, and the five small companions.

#include "session.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

constexpr const char* kScenario = "breakables";
// With a frame as long as a physics step, a bullet placed for one frame gets exactly one step in
// which to enter a trigger, and shake times can be counted in steps of 0.02 s.
const std::string kStart = "dt 0.02\nframes 1\n"; // one physics step a frame

/// Puts a bullet into the structure at `x` for a frame and takes it out again (unless it is the last).
std::string hit(const std::string& bullet, int x, bool takeOut = true, const std::string& dump = "") {
    // The dump comes while the bullet is still inside, so it shows the structure right after the
    // impact. Taking the bullet up to y = 50 for a frame ends the overlap, which makes the next
    // placement a new entry; without it a second hit would not register. For a hit that destroys
    // the bullet takeOut must be false, as there is nothing left to move.
    std::string s = "place /" + bullet + " " + std::to_string(x) + " 1 0\nframes 1\n";
    if (!dump.empty()) s += "dump " + dump + "\n";
    if (takeOut) s += "place /" + bullet + " " + std::to_string(x) + " 50 0\nframes 1\n";
    return s;
}

// A component that is absent comes back as null, which the companions test relies on to see that a
// collider is gone.
json component(const json& dump, const std::string& type) {
    for (const auto& c : dump["components"])
        if (c["type"] == type) return c;
    return nullptr;
}

// The wall starts at 100. Impact 5 leaves 5 after nineteen hits and 0 after the twentieth; 98
// leaves exactly 2, which already breaks it; 97 leaves 3, which does not, and the second hit takes
// it to -94. The cases 98 and 97 thus fix the limit from both sides.
TEST(Breakables, HealthRunsDownByTheImpactValueAndTheStructureBreaksAtTwoOrLess) {
    struct Case {
        int impact, hits;
    };
    for (const Case c : {Case{5, 20}, Case{98, 1}, Case{97, 2}}) {
        SCOPED_TRACE("impact " + std::to_string(c.impact));
        // A session for each impact value, so every case begins with an unbroken wall at full
        // health.
        Session s(kScenario);
        std::string script =
            kStart + "set /GameManager GameManager.impactValue " + std::to_string(c.impact) + "\n";
        // The last hit leaves the bullet in place, because the breaking structure destroys it.
        // This also keeps further frames from running before the closing dump, on which the shake
        // time below depends.
        for (int k = 1; k <= c.hits; ++k)
            script += hit("Bullet", 0, k < c.hits, "/Wall");
        script += "dump /Wall/Pieces /MainCamera\ncount /Bullet\ncount /Boom\n";
        const RunResult run = s.play(script, "Breakables");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto walls = run.dumps("/Wall");
        // One dump per hit, in order, so entry k - 1 shows the wall after hit k.
        ASSERT_EQ(walls.size(), std::size_t(c.hits));
        for (int k = 1; k <= c.hits; ++k) {
            const json pieces = component(walls[k - 1], "OnTriggerEnablePieces")["fields"];
            EXPECT_EQ(pieces["health"], 100 - k * c.impact) << "hit " << k;
            // The wall's own mesh stays visible up to the breaking hit and is switched off by it,
            // in the same frame that shows the pieces.
            EXPECT_EQ(component(walls[k - 1], "MeshRenderer")["enabled"], k < c.hits) << "hit " << k;
        }
        EXPECT_TRUE(run.active("/Wall/Pieces"));
        // A single entry even for the case of twenty hits: the cue belongs to the break, not to
        // the impact.
        EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"buildingSmash1"});
        // The shake starts at 0.4 s and has already lost the one step of the breaking frame, which
        // leaves 0.38.
        EXPECT_NEAR(run.field("/MainCamera", "CameraShake", "shakeTime").get<double>(), 0.4 - 0.02, 1e-4)
            << "a full shake started in the frame of the break";
        EXPECT_EQ(run.count("/Bullet"), 0) << "with neither flag set the entering object goes";
        EXPECT_EQ(run.count("/Boom"), 1) << "the building explosion";
        // The message is evaluated only when the expectation fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
    }
}

// A negative impact adds health: 100 + 2147483648 would be 2147483748, above INT_MAX, so the
// result is held at 2147483647. The second hit starts from that limit and must stay there;
// wrapping round would give a negative health and break the wall.
TEST(Breakables, AnImpactValueAtTheIntLimitsHoldsHealthThereInsteadOfOverflowing) {
    Session s(kScenario);
    const RunResult run =
        s.play(kStart + "set /GameManager GameManager.impactValue -2147483648\n" +
                   hit("Bullet", 0, true, "/Wall") + hit("Bullet", 0, true, "/Wall") + "dump /Wall/Pieces\n",
               "Breakables");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto walls = run.dumps("/Wall");
    ASSERT_EQ(walls.size(), 2u);
    for (const json& wall : walls)
        EXPECT_EQ(component(wall, "OnTriggerEnablePieces")["fields"]["health"], INT_MAX);
    EXPECT_FALSE(run.active("/Wall/Pieces"));
}

TEST(Breakables, AGlassPaneCracksThenBreaksAndTipsGravitySideways) {
    Session s(kScenario);
    // The armed gun lets the bullet survive its hits, which is why every hit here can take it out
    // again and one bullet serves both panes. The first "world" records gravity before any damage,
    // for comparison with the last one.
    std::string script = kStart + "set /GameManager GameManager.impactValue 100\n"
                                  "set /GameManager GameManager.isGunEnabled true\nworld\n";
    for (int k = 1; k <= 5; ++k)
        script += hit("Bullet", 10, true, "/Glass/Cracks /Glass/Pane");
    // A small impact on the pane of default health: 100 - 5 = 95 is far from breaking, so its
    // sheet must still stand at the end and the sound and the gravity change belong to the glass
    // alone.
    script +=
        "set /GameManager GameManager.impactValue 5\n" + hit("Bullet", 20, true, "/Pane/Cracks /Pane/Sheet");
    script += "world\ncount /Bullet\ncount /GunBoom\ncount /UfoBoom\ndump /GunBoom /Glass/Pieces\n";
    const RunResult run = s.play(script, "Breakables");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto cracks = run.dumps("/Glass/Cracks");
    const auto pane = run.dumps("/Glass/Pane");
    ASSERT_EQ(cracks.size(), 5u);
    // Health after the five hits is 400, 300, 200, 100 and 0. The cracks are absent at 400 and
    // present from 300 on, and the pane itself goes only with the fifth hit, whose 0 is within the
    // breaking limit of 2.
    const std::vector<bool> cracked = {false, true, true, true, true},
                            whole = {true, true, true, true, false};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(cracks[k]["active"], cracked[k]) << "hit " << k + 1;
        EXPECT_EQ(pane[k]["active"], whole[k]) << "hit " << k + 1;
    }
    const auto worlds = run.ofKind("world");
    EXPECT_EQ(worlds.front()["gravity"], json::array({0.0, -25.0, 0.0}));
    EXPECT_EQ(worlds.back()["gravity"], json::array({-12.0, 0.0, -13.0}));
    EXPECT_TRUE(run.active("/Glass/Pieces"));
    EXPECT_EQ(run.count("/Bullet"), 1) << "a gun's bullet goes on";
    // One explosion for six impacts: with the gun it comes at the break only, unlike the UFO's,
    // which the next test counts at each impact.
    EXPECT_EQ(run.count("/GunBoom"), 1);
    EXPECT_EQ(run.count("/UfoBoom"), 0);
    EXPECT_EQ(run.dump("/GunBoom")["position"], json::array({10.0, 1.0, 0.0})) << "where the bullet was";
    EXPECT_NEAR(run.dump("/GunBoom")["rotation"][1].get<double>(), 90, 1e-3)
        << "turned as the explosion template";
    // The pane of default health shows its cracks at its first hit.
    EXPECT_TRUE(run.active("/Pane/Cracks"));
    EXPECT_TRUE(run.active("/Pane/Sheet"));
    EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"buildingSmash2"});
}

TEST(Breakables, ASilentStructureShakesAndSwapsOnlyThePairsThatExist) {
    Session s(kScenario);
    // Impact 100 breaks a structure of default health with its first hit. The armed UFO keeps the
    // bullet alive, so the same one goes on from x = 30 to x = 40. The camera is dumped between
    // the two hits, so that the shake seen can only be the silent structure's.
    const RunResult run =
        s.play(kStart +
                   "set /GameManager GameManager.impactValue 100\n"
                   "set /GameManager GameManager.isUfoEnabled true\n" +
                   hit("Bullet", 30, true) + "dump /MainCamera\n" + hit("Bullet", 40, true) +
                   "dump /Silent /Silent/More1 /Silent/More2 /Silent/Orig1 /Stack /Stack/Pieces\n"
                   "count /UfoBoom\ncount /Bullet\ndump /UfoBoom\n",
               "Breakables");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Two frames have passed since the break, the hit's own and the one that takes the bullet out,
    // so about 0.4 - 0.04 = 0.36 s remain.
    EXPECT_GT(run.field("/MainCamera", "CameraShake", "shakeTime").get<double>(), 0.3);
    EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"buildingSmash1"}) << "only the stack's cue";
    EXPECT_TRUE(run.active("/Silent/More1"));
    EXPECT_FALSE(run.active("/Silent/Orig1"));
    EXPECT_FALSE(run.active("/Silent/More2")) << "it has no original to swap with";
    // Pairs go by index and end with the shorter list: More1 replaces Orig1, while More2 stays
    // hidden and the mismatch is logged instead of reading past the end of originals. The empty
    // list of the stack logs nothing.
    EXPECT_EQ(run.logLines(), std::vector<std::string>{"OnTriggerEnablePieces on 'Silent': originals has 1 "
                                                       "entries for 2 morePieces; only 1 pairs swap"});
    EXPECT_TRUE(run.field("/Silent", "OnTriggerEnablePieces", "oneTimeUsage").get<bool>()) << "broken once";
    EXPECT_TRUE(run.active("/Stack/Pieces")) << "an empty list swaps only the main model";
    EXPECT_EQ(run.count("/UfoBoom"), 2) << "the explosion at each impact while the UFO is armed";
    EXPECT_EQ(run.count("/Bullet"), 1);
    EXPECT_EQ(run.dump("/UfoBoom")["position"], json::array({30.0, 1.0, 0.0}));
}

// The bullets tagged "break" and "break3" take separate paths, each with a used flag of its own,
// while both draw on the same health. Impact 98 takes it from 100 to 2 on the second path, then to
// 2 - 98 = -96 on the first, so a wall already broken goes through a second full break.
TEST(Breakables, TheSecondPathBreaksOnItsOwnAndTheFirstMayBreakOnceMore) {
    Session s(kScenario);
    const RunResult run = s.play(kStart + "set /GameManager GameManager.impactValue 98\n" +
                                     hit("Other", 0, true) + "dump /Wall\n" + hit("Bullet3", 0, false) +
                                     "count /Bullet3\ncount /BothBoom\ncount /Boom\ndump /Wall /BothBoom\n" +
                                     hit("Bullet", 0, false) + "count /Boom\ndump /Wall\n",
                                 "Breakables");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto walls = run.dumps("/Wall");
    ASSERT_EQ(walls.size(), 3u);
    EXPECT_EQ(component(walls[0], "OnTriggerEnablePieces")["fields"]["health"], 100)
        << "\"Hit\" does not count";
    EXPECT_EQ(component(walls[1], "OnTriggerEnablePieces")["fields"]["health"], 2);
    EXPECT_TRUE(component(walls[1], "OnTriggerEnablePieces")["fields"]["oneTimeUsage1"].get<bool>());
    EXPECT_EQ(run.logLines(), std::vector<std::string>{"MyCall"});
    // Read by position, in the order of the script, since /Boom is counted twice: once after the
    // second path and once after the first.
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0]["n"], 0) << "the entering object goes";
    EXPECT_EQ(counts[1]["n"], 1) << "explosionBoth where it entered";
    EXPECT_EQ(counts[2]["n"], 0) << "no building explosion on this path";
    EXPECT_EQ(counts[3]["n"], 1) << "the first path breaks it again";
    EXPECT_EQ(run.dump("/BothBoom")["position"], json::array({0.0, 1.0, 0.0}));
    // The cue sounds for each of the two breaks, although only the first path makes the building
    // explosion.
    EXPECT_EQ(run.clips("oneshot"), (std::vector<std::string>{"buildingSmash1", "buildingSmash1"}));
    EXPECT_EQ(component(walls[2], "OnTriggerEnablePieces")["fields"]["health"], -96);
}

TEST(Breakables, CompanionsSwapBuildingsStripCollidersDetectOnceGoOffOnceAndLetBodiesFall) {
    Session s(kScenario);
    // The order matters: the bullet visits the detector at x = 70 before the stripper at x = 60,
    // because without its collider it could set off no trigger afterwards. Burst is switched off
    // by hand between the two detections, so a second detection that acted would show it active
    // again.
    const RunResult run =
        s.play(kStart +
                   "activate /Upper\ndump /Town/Shattered1 /Town/Shattered2 /Town/Block1 "
                   "/Town/Block2\n" +
                   hit("Bullet", 70, true) + "deactivate /Burst\n" + hit("Bullet", 70, true) +
                   "dump /Burst\n" + hit("Bullet", 60, true) + "dump /Bullet\n" +
                   "place /Strike 80 1.9 0\nframes 2\ncount /Strike\ncount /StrikeBoom\n"
                   "dump /StrikeBoom /Nuke\n"
                   "activate /Crates/Release\ndump /Crates/Crate1 /Crates/Crate2\n",
               "Breakables");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.active("/Town/Shattered1"));
    EXPECT_TRUE(run.active("/Town/Shattered2"));
    EXPECT_FALSE(run.active("/Town/Block1"));
    EXPECT_FALSE(run.active("/Town/Block2"));
    EXPECT_FALSE(run.active("/Burst")) << "a second detection does nothing";
    // The collider is removed rather than disabled, so the dump has no such component at all.
    EXPECT_TRUE(component(run.dump("/Bullet"), "SphereCollider").is_null())
        << "the stripper took the collider";
    EXPECT_TRUE(component(run.dump("/Bullet"), "RigidBody").is_object()) << "and left the object";
    EXPECT_EQ(run.count("/Strike"), 0);
    EXPECT_EQ(run.count("/StrikeBoom"), 1) << "two touches in one step set it off once";
    EXPECT_TRUE(run.active("/StrikeBoom"));
    // The strike was placed at y = 1.9, and 1.9 + 1 = 2.9; the tolerance leaves room for a slight
    // movement before the contact.
    EXPECT_NEAR(run.dump("/StrikeBoom")["position"][1].get<double>(), 2.9, 0.05) << "a unit above it";
    EXPECT_NEAR(run.dump("/StrikeBoom")["rotation"][1].get<double>(), 45, 1e-3);
    EXPECT_TRUE(run.active("/Nuke")) << "the massive strike started";
    EXPECT_EQ(run.clips("oneshot"), std::vector<std::string>{"nuke"});
    // Gravity is switched on for the crates by activating the release object; no frame runs
    // between that command and the dump, so the change takes place in the activation itself.
    EXPECT_TRUE(run.field("/Crates/Crate1", "RigidBody", "useGravity").get<bool>());
    EXPECT_TRUE(run.field("/Crates/Crate2", "RigidBody", "useGravity").get<bool>());
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

} // namespace
