// Explosive charges, the timed start and the bomb bay, played through sandbox-run on the scene of
// tests/scenarios/charges: a charge with a trigger at the origin ("Mine"), a planted one whose contacts
// arm after 3 s, one that freezes instead of exploding, two aircraft carrying charges, a charge set off by
// a fuse, a bomb bay; kinematic trigger bullets tagged "Hit", "break" and "planeDetector" and floating
// blocks tagged "break" and "Hit" that the script places.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

constexpr const char* kScenario = "charges";
// A frame equals a physics step, so a placed bullet is seen by the next single frame, and event
// times read from the counts are good to 0.02 s.
const std::string kStart = "dt 0.02\nframes 1\n"; // one physics step a frame

// Null stands for a component that the object no longer has; the aircraft test uses this to see
// that the mover was removed.
json component(const json& dump, const std::string& type) {
    for (const auto& c : dump["components"])
        if (c["type"] == type) return c;
    return nullptr;
}

/// The game times at which the count of `path` changed, from a run that counted it every frame.
std::vector<double> changes(const RunResult& run, const std::string& path) {
    // The count is taken to start at 0, so a first sample of 0 gives no entry. A fall is listed
    // like a rise, and objects that appear within one frame give a single time, which is why the
    // tests also compare the number of entries with the number of expected events.
    std::vector<double> at;
    int last = 0;
    for (const auto& e : run.ofKind("count")) {
        if (e["path"] != path) continue;
        if (e["n"].get<int>() != last) at.push_back(e["gameTime"].get<double>());
        last = e["n"].get<int>();
    }
    return at;
}

std::string everyFrame(const std::string& command, int frames) {
    std::string s;
    // The command follows its frame, so each sample shows the state at the end of that frame and
    // carries its game time.
    for (int i = 0; i < frames; ++i)
        s += "frames 1\n" + command + "\n";
    return s;
}

// The charge keeps separate used flags: one each for the two trigger tags and one, oneTimeusage2,
// for contacts. Two explosions therefore come from three trigger entries, the third being a
// repeated "Hit". No block touches the mine, so the contact flag must still be clear.
TEST(Charges, EachTriggerPathGoesOffOnceAndATimedExplosionStillFollows) {
    Session s(kScenario);
    const RunResult run =
        s.play(kStart + "place /HitBullet 0 1 0\nframes 1\nplace /HitBullet 0 50 0\nframes 1\n"
                        "place /BreakBullet 0 1 0\nframes 1\nplace /BreakBullet 0 50 0\nframes 1\n"
                        "place /HitBullet 0 1 0\nframes 1\nplace /HitBullet 0 50 0\nframes 1\n"
                        "count /Boom\ndump /Mine\n"
                        "call /Mine OnTriggerExplode.ExplodeAfterTime 0.5\nseconds 0.6\n"
                        "count /Boom\ndump /Mine/Flash\nseconds 1\ndump /Mine\n",
               "Charges");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[0]["n"], 2) << "\"Hit\" and then \"break\": twice; \"Hit\" again: nothing";
    EXPECT_EQ(counts[1]["n"], 3) << "the timed explosion is guarded by no flag";
    // The first dump of the mine, taken before the timed explosion; the second one comes at the
    // end of the run.
    const json fields = component(run.ofKind("dump")[0], "OnTriggerExplode")["fields"];
    EXPECT_TRUE(fields["oneTimeusage"].get<bool>());
    EXPECT_TRUE(fields["oneTimeusage1"].get<bool>());
    EXPECT_FALSE(fields["oneTimeusage2"].get<bool>());
    EXPECT_TRUE(run.active("/Mine/Flash")) << "the timed explosion shows its bomb";
    // The countdown runs from the trigger hits. When the run ends, 1.6 s after the call, the timed
    // explosion is only about 1.1 s old, so it cannot be what switched the mine off.
    EXPECT_FALSE(run.active("/Mine")) << "1.5 s after going off the charge switches itself off";
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

TEST(Charges, ContactsArmAfterColTimerWhileTriggersWorkAtOnce) {
    {
        Session s(kScenario);
        // The block is moved away to y = 60 before the bullet arrives, so the explosion counted
        // next can only come from the trigger entry.
        const RunResult run = s.play(kStart + "place /BreakBlock 10 1.95 0\nframes 3\ncount /Boom\n"
                                              "place /BreakBlock 6 60 0\nplace /HitBullet 10 1 0\nframes 1\n"
                                              "count /Boom\ndump /Planted\n",
                                     "Charges");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto counts = run.ofKind("count");
        EXPECT_EQ(counts[0]["n"], 0) << "a contact in the first 3 s does nothing";
        EXPECT_EQ(counts[1]["n"], 1) << "a trigger entry does";
        // takeColAfterTime is true while contacts are still ignored; a trigger explosion neither
        // waits for it nor clears it.
        EXPECT_TRUE(run.field("/Planted", "OnTriggerExplode", "takeColAfterTime").get<bool>());
    }
    Session s(kScenario);
    // The two dumps stand on either side of the 3 s: at 0.02 + 2.9 = 2.92 s the flag is still set,
    // at 3.12 s it is clear. Only then is the block placed, so that its touch falls in the armed
    // period.
    const RunResult run =
        s.play(kStart + "seconds 2.9\ndump /Planted\nseconds 0.2\ndump /Planted\n"
                        "place /BreakBlock 10 1.95 0\nframes 2\ncount /Boom\n"
                        "place /HitBlock 10.3 1.95 0.5\nframes 2\ncount /Boom\ndump /Planted\n",
               "Charges");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dumps = run.ofKind("dump");
    EXPECT_TRUE(component(dumps[0], "OnTriggerExplode")["fields"]["takeColAfterTime"].get<bool>());
    EXPECT_FALSE(component(dumps[1], "OnTriggerExplode")["fields"]["takeColAfterTime"].get<bool>());
    const auto counts = run.ofKind("count");
    EXPECT_EQ(counts[0]["n"], 1) << "a \"break\" contact sets it off";
    // The contact path has one flag for both tags, unlike the trigger paths: the "break" contact
    // uses it up for the "Hit" contact too.
    EXPECT_EQ(counts[1]["n"], 1) << "a \"Hit\" contact after it does nothing more";
    EXPECT_TRUE(component(dumps[2], "OnTriggerExplode")["fields"]["oneTimeusage2"].get<bool>());
}

TEST(Charges, WithoutExplodeOnTrigerHitsFreezeTheBodyAndStopItsAnimation) {
    Session s(kScenario);
    // Switching the animator on again between hits is what makes a repeated freeze visible: a
    // reading of false then means that the latest hit stopped it, not an earlier one.
    const std::string enable = "set /Frozen/Spinner Animator.enabled true\n";
    const RunResult run = s.play(
        kStart + "place /HitBullet 20 1 0\nframes 1\ndump /Frozen /Frozen/Spinner\n" + enable +
            "place /HitBullet 20 50 0\nframes 1\nplace /HitBullet 20 1 0\nframes 1\ndump /Frozen/Spinner\n" +
            enable + "place /BreakBlock 20 1.95 0\nframes 2\ndump /Frozen /Frozen/Spinner\n" + enable +
            "place /BreakBlock 6 60 0\nframes 2\nplace /BreakBlock 20 1.95 0\nframes 2\n"
            "dump /Frozen/Spinner\ncount /Boom\n"
            "call /Frozen OnTriggerExplode.ExplodeAfterTime 0.2\nseconds 0.3\ncount /Boom\n"
            "dump /Frozen/Flash\n",
        "Charges");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The four readings follow the script: two trigger entries, then a first and a second contact.
    // The last stays true because the first contact has used up its path, while trigger entries
    // that merely freeze leave their flag clear.
    std::vector<bool> animating;
    for (const auto& d : run.ofKind("dump"))
        if (d["path"] == "/Frozen/Spinner")
            animating.push_back(component(d, "Animator")["enabled"].get<bool>());
    EXPECT_EQ(animating, (std::vector<bool>{false, false, false, true}))
        << "each trigger entry freezes again; the contact path freezes once";
    const auto frozen = run.ofKind("dump");
    EXPECT_TRUE(run.field("/Frozen", "RigidBody", "isKinematic").get<bool>());
    const json first = component(frozen[0], "OnTriggerExplode")["fields"];
    EXPECT_FALSE(first["oneTimeusage"].get<bool>()) << "a freeze leaves the trigger path open";
    EXPECT_TRUE(run.field("/Frozen", "OnTriggerExplode", "oneTimeusage2").get<bool>());
    const auto counts = run.ofKind("count");
    EXPECT_EQ(counts[0]["n"], 0) << "no hit makes an explosion";
    // ExplodeAfterTime passes over the setting that turns hits into freezes, so a frozen charge
    // can still be set off by a timer.
    EXPECT_EQ(counts[1]["n"], 1) << "a timed explosion still goes off";
    EXPECT_TRUE(run.active("/Frozen/Flash"));
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

TEST(Charges, ATriggerHitLeavesTheAircraftFlyingUntilTheCleanUpWhileAContactStopsItAtOnce) {
    {
        Session s(kScenario);
        // The stages follow one aircraft: a "Hit" trigger hides its mesh and makes a copy of the
        // broken aircraft, a "break" trigger shows the broken one it carries, and after the wait
        // its mover is gone. It is then put at y = 30, clear of its old path, and touched by a
        // block to try the contact path without a mover.
        const RunResult run = s.play(
            kStart + "call /CarrierA PlaneLerp.SetDestinationToPoint /Far\n"
                     "place /HitBullet 0 5 33\nseconds 0.2\ncount /BrokenPlane\ndump /CarrierA\n"
                     "dump /BrokenPlane\n"
                     "place /BreakBullet 0 5 36\nseconds 0.2\ndump /CarrierA/BrokenPlane\n"
                     "seconds 2.8\ndump /CarrierA\n" // 1.5 s of slow motion
                     "place /CarrierA 0 30 0\nplace /BreakBlock 0 30.6 0\nframes 3\ncount /BrokenPlane\n",
            "Charges");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Reads the first count, taken after the "Hit"; the later one, which has risen to 2, is
        // read by position below.
        EXPECT_EQ(run.count("/BrokenPlane"), 1) << "\"Hit\": a copy of the broken aircraft";
        EXPECT_TRUE(run.dumps("/BrokenPlane").at(0)["active"]) << "shown, not left switched off";
        const auto carrier = run.ofKind("dump");
        EXPECT_FALSE(component(carrier[0], "MeshRenderer")["enabled"].get<bool>());
        EXPECT_TRUE(component(carrier[0], "PlaneLerp")["fields"]["canLerp"].get<bool>()) << "still flying";
        EXPECT_TRUE(run.active("/CarrierA/BrokenPlane")) << "\"break\": the broken aircraft in place";
        // The dump accessor gives the latest state of the aircraft, whereas the list used above
        // still holds the earlier one, in which the mover existed.
        EXPECT_TRUE(component(run.dump("/CarrierA"), "PlaneLerp").is_null())
            << "the clean-up removed the mover";
        EXPECT_TRUE(component(run.dump("/CarrierA"), "RigidBody").is_object()) << "but not its object";
        // A touch after the clean-up still breaks the aircraft up; there is no mover left to stop.
        EXPECT_EQ(run.ofKind("count").back()["n"], 2) << "the wreck in place went to the scene root";
        EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
    }
    Session s(kScenario);
    // A second session, as this needs an aircraft that no trigger has hit. The touch moves the
    // carried wreck to the scene root instead of copying it, hence one at the root and none left
    // under the carrier.
    const RunResult run = s.play(kStart + "call /CarrierB PlaneLerp.SetDestinationToPoint /Far\n"
                                          "place /BreakBlock 0 5 42\nseconds 0.2\ncount /BrokenPlane\n"
                                          "count /CarrierB/BrokenPlane\ndump /CarrierB /BrokenPlane\n",
                                 "Charges");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("/BrokenPlane"), 1) << "detached to the scene root";
    EXPECT_EQ(run.count("/CarrierB/BrokenPlane"), 0);
    EXPECT_TRUE(run.active("/BrokenPlane"));
    EXPECT_FALSE(run.field("/CarrierB", "PlaneLerp", "canLerp").get<bool>()) << "stopped at once";
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

TEST(Charges, AChargeWhoseWreckIsGoneStillGoesOff) {
    // A touch breaks the aircraft up: its wreck goes to the scene root and removes itself after 0.5 s. A
    // hit on the charge after that still makes an explosion.
    Session s(kScenario);
    // The contact and the later trigger entry are separate paths, so the charge can go off twice.
    // The 1.5 s wait outlasts the wreck's 0.5 s, which means that the second explosion runs when
    // the wreck it would handle no longer exists.
    const RunResult run =
        s.play(kStart + "place /BreakBlock -40 5.6 0\nseconds 0.2\ncount /Wreck\ncount /Boom\n"
                        "place /BreakBlock 6 60 0\nseconds 1.5\ncount /Wreck\n"
                        "place /HitBullet -40 5 0\nframes 2\ncount /Boom\n",
               "Charges");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto counts = run.ofKind("count");
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0]["n"], 1) << "the wreck at the root";
    EXPECT_EQ(counts[2]["n"], 0) << "and gone";
    // Compared with the count after the touch rather than with a fixed number, so only the
    // explosion added by the trigger hit matters here.
    EXPECT_EQ(counts[3]["n"].get<int>(), counts[1]["n"].get<int>() + 1) << "the second explosion";
    EXPECT_TRUE(run.logLines().empty()) << run.logLines().front();
}

TEST(Charges, AFuseSetsItsChargeOffOnTimeAtEachActivation) {
    Session s(kScenario);
    // The fuse is switched on at 0.02 s, off at 0.52 s and on again at 1.02 s. Counting starts
    // only after that and covers 110 · 0.02 = 2.2 s, up to 3.22 s, which takes in both explosions.
    const RunResult run = s.play(kStart +
                                     "activate /Fuse\nseconds 0.5\ndeactivate /Fuse\nseconds 0.5\n"
                                     "activate /Fuse\n" +
                                     everyFrame("count /Boom", 110),
                                 "Charges");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto at = changes(run, "/Boom");
    ASSERT_EQ(at.size(), 2u) << "every activation starts a countdown; switching the fuse off stops none";
    // The first countdown ends at 2.02 s although the fuse was off for half a second in between.
    // The tolerance is one frame and a little for rounding.
    EXPECT_NEAR(at[0], 0.02 + 2, 0.021);
    EXPECT_NEAR(at[1], 1.02 + 2, 0.021);
}

TEST(Charges, TheBayDropsFourBombsOnceAtTheirTimes) {
    Session s(kScenario);
    // 180 frames are 3.6 s, past the last drop at 2.6 s. The detector is then taken out and put in
    // again, and the bay itself switched off and on, to show that neither re-arms it; the 4 s that
    // follow would be enough for a whole second series.
    const RunResult run = s.play(kStart + "place /Detector 60 8 0\n" + everyFrame("count /Dropped", 180) +
                                     "place /Detector 60 50 0\nframes 2\nplace /Detector 60 8 0\n"
                                     "deactivate /Bay\nactivate /Bay\nseconds 4\ncount /Dropped\n"
                                     "dump /Dropped[3] /Bay\n",
                                 "Charges");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto at = changes(run, "/Dropped");
    ASSERT_EQ(at.size(), 4u);
    // The starting frame ends at 0.02 s and the detector enters in the next one, which ends at
    // 0.04 s; the drop times count from there, 0.7 s apart after the first.
    const double detected = 0.04;
    const std::vector<double> expected = {0.5, 1.2, 1.9, 2.6};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(at[k] - detected, expected[k], 0.021) << "bomb " << k + 1;
    EXPECT_EQ(run.ofKind("count").back()["n"], 4) << "a second detection drops nothing";
    // Index 3 is the fourth bomb, as the copies are numbered from 0. It shows where the last drop
    // appears, at the same point the detector was placed.
    EXPECT_EQ(run.dump("/Dropped[3]")["position"], json::array({60.0, 8.0, 0.0}));
    EXPECT_NEAR(run.dump("/Dropped[3]")["rotation"][1].get<double>(), 30, 1e-3) << "the bomb template's turn";
    EXPECT_EQ(run.field("/Bay", "OnTriggerInstantiateBombs", "i"), 5 - 1);
}

} // namespace
