// The small scene-wiring components at their places in the shipped Gameplay scene (data/), played through
// sandbox-run: the nuclear blast's rising collider, the view stick's first showing, and the attack panels
// that clear stale placement notices when they open.

#include "session.h"

#include <gtest/gtest.h>

#include <string>

using game_test::fieldOf;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

const std::string kBottom = "/Canvas/GameplayUi/Bottom";

// Every script starts on the main menu: three frames, then the Play click, so a test's own
// commands begin in play. The frames a test asks for count from that click, not from the scene's
// load.
RunResult play(const std::string& script) {
    Session s(Session::ProjectData{});
    RunResult run = s.play("frames 3\nclick /Canvas/MainMenu/Play\n" + script);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The text after << is built only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
    return run;
}

float height(const json& dump) {
    return dump["position"][1].get<float>();
}

TEST(GameplayWiring, TheNuclearBlastsRisingColliderLeavesItsDustAndSweepsUpThroughTheRoom) {
    // Seconds after the call: 0.25 for the first dump, with the collider still under Blast, then
    // 0.75, 1.25 and 1.75 for the three at the root, and 4.25 for the counts. The two paths tell
    // the stages apart, since the collider changes parent in between.
    const RunResult run =
        play("call /GameManager GameManager.Category1MassiveAttack5\nseconds 0.25\n"
             "dump /Strike/Nuke/Blast/RisingCollider\nseconds 0.5\ndump /RisingCollider\n"
             "seconds 0.5\ndump /RisingCollider /GroundDust\nseconds 0.5\n"
             "dump /RisingCollider\nseconds 2.5\ncount /RisingCollider\ncount /GroundDust\n");
    const json inBlast = run.dump("/Strike/Nuke/Blast/RisingCollider");
    EXPECT_TRUE(inBlast["active"]) << "the strike shows it with the blast";
    const auto risen = run.dumps("/RisingCollider");
    ASSERT_EQ(risen.size(), 3u);
    EXPECT_NEAR(height(risen[0]), height(inBlast), 1e-3)
        << "at the root after half its timer, not yet rising";
    EXPECT_GT(height(risen[1]), height(risen[0]) + 5) << "rising once its timer is over";
    // Both dumps come after the rise has begun, so its exact start cancels out: half a second at
    // 42 is 21 units, and 18 to 24 passes.
    EXPECT_NEAR(height(risen[2]) - height(risen[1]), 42 * 0.5, 3) << "at 42 units a second";
    EXPECT_NEAR(height(run.dump("/GroundDust")), height(inBlast), 1e-3) << "its dust stays on the ground";
    EXPECT_EQ(run.count("/RisingCollider"), 0) << "gone after its sweep";
    // The dust outlives the collider, which needs it to be a root object of its own by then rather
    // than a child that goes with its parent.
    EXPECT_EQ(run.count("/GroundDust"), 1);
}

TEST(GameplayWiring, TheViewStickIsPlacedAndShowsForASecondWhenPlayStartsThenWithEachAttack) {
    const std::string stick = kBottom + "/ViewStick";
    // Seventy frames are about 1.17 s at 60 a second, just past the one-second showing. The same
    // wait after arming Rocket shows that an armed attack's showing has no such limit.
    const RunResult run =
        play("frames 2\ndump " + stick + "\nframes 70\ndump " + stick + "\nclick " + kBottom +
             "/Explosives/Rocket\nframes 1\ndump " + stick + "\nframes 70\ndump " + stick + "\n");
    const auto d = run.dumps(stick);
    ASSERT_EQ(d.size(), 4u);
    EXPECT_TRUE(d[0]["active"]);
    EXPECT_EQ(fieldOf(d[0], "RectTransform", "position"), json::array({205, 205}));
    EXPECT_FALSE(d[1]["active"]) << "hidden a second after play starts";
    EXPECT_TRUE(d[2]["active"]) << "an armed attack shows it";
    EXPECT_TRUE(d[3]["active"]) << "and it stays";
}

TEST(GameplayWiring, OpeningAnAttackPanelClearsThePlacementNotices) {
    // Both notices are switched on by the script, not by placing anything. MinePlaced is dumped
    // before and after the Guns click, so dumps() gives its two states in script order;
    // MagnetPlaced and Guns are dumped once, after it.
    const RunResult run =
        play("activate " + kBottom + "/MinePlaced\nactivate " + kBottom + "/MagnetPlaced\nframes 1\ndump " +
             kBottom + "/MinePlaced\nclick " + kBottom + "/Tabs/Guns\nframes 1\ndump " + kBottom +
             "/MinePlaced " + kBottom + "/MagnetPlaced " + kBottom + "/Guns\n");
    const auto mine = run.dumps(kBottom + "/MinePlaced");
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_TRUE(mine[0]["active"]);
    EXPECT_TRUE(run.active(kBottom + "/Guns"));
    EXPECT_FALSE(mine[1]["active"]);
    EXPECT_FALSE(run.active(kBottom + "/MagnetPlaced"));
}

} // namespace
