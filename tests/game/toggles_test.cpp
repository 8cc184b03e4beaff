// Trigger and toggle components, played through sandbox-run on the Toggles scene of
// tests/scenarios/reactions: trigger volumes with the three trigger members, floating probe bodies tagged
// "break", "blank", "Hit", "Player" and untagged that the scripts place into them, and switched-off
// carriers of the activation members beside the objects, buttons and images they switch.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::fieldOf;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// Drives trigger volumes and activation switches by script and compares the states they leave
// behind. A trigger test moves a probe in with enter(), which also runs the frames that the
// contact needs; a toggle test switches a carrier on or off and mostly dumps its target at once.
// Checks read the recorded dumps and counts in script order after the run has ended. To show that
// something happens again, a script first undoes the earlier effect by hand.
constexpr const char* kScenario = "reactions";

// Gives the scene two frames before the script begins and starts a new session per call, so probes
// are back at their places for the next test or loop pass. A bad exit code marks the test as
// failed, but the result is still returned and checked.
RunResult play(const std::string& script) {
    Session s(kScenario);
    RunResult run = s.play("frames 2\n" + script, "Toggles");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

// Expects the dump of an object with a Button; the flag is read from that component's fields, not
// from whether the object is active.
bool interactable(const json& dump) {
    return fieldOf(dump, "Button", "interactable").get<bool>();
}

// Puts a probe into a volume and lets the physics see it.
std::string enter(const std::string& probe, const std::string& at) {
    // enter("Blank", "0 1 0") gives "place /Probes/Blank 0 1 0" and then three frames. The probe
    // is left inside the volume, so a second entry needs it moved out first, with frames in
    // between for the exit to register.
    return "place /Probes/" + probe + " " + at + "\nframes 3\n";
}

// The four probes cover two tags that count, one that doesn't and no tag at all. Vanishing here
// means switched off: the target can still be dumped and is activated again for a second entry.
TEST(TriggerComponents, DestroyThisVanishesOnceWithItsEffectWhenHitByItsTags) {
    const struct {
        std::string probe;
        bool vanishes;
    } cases[] = {{"Break", false}, {"Stranger", false}, {"Blank", true}, {"Hit", true}};
    for (const auto& c : cases) {
        // One entry, a probe of the result, then the target is switched back on, the probe leaves
        // to z = 50 and enters again. The /Puff dump is added just for the vanishing cases, since
        // the others leave no effect to look at.
        const RunResult run =
            play(enter(c.probe, "0 1 0") + "count /Puff\ndump /Target\n" +
                 "activate /Target\nplace /Probes/" + c.probe + " 0 1 50\nframes 3\n" +
                 enter(c.probe, "0 1 0") + "count /Puff\n" + (c.vanishes ? "dump /Puff\n" : ""));
        // Both counts must agree: a second count of 2 would mean that the reactivated target had
        // spent its effect again.
        EXPECT_EQ(run.counts(), (std::vector<int>{c.vanishes ? 1 : 0, c.vanishes ? 1 : 0}))
            << c.probe << ": once in its lifetime";
        const json target = run.dump("/Target");
        EXPECT_EQ(target["active"], !c.vanishes) << c.probe;
        EXPECT_EQ(fieldOf(target, "OnTriggerDestroyThis", "oneTimeUsage"), c.vanishes) << c.probe;
        if (c.vanishes) {
            const json puff = run.dump("/Puff");
            EXPECT_EQ(puff["position"], json::array({0, 1, 0})) << "where the target was";
            EXPECT_EQ(puff["rotation"], json::array({0, 90, 0})) << "the template's rotation";
        }
    }
}

// The three probes enter one after another in a single run, two with different tags and one
// without. The last count is the sink itself, which must still exist after taking them.
TEST(TriggerComponents, DestroOtherRemovesWhateverEntersIt) {
    std::string script;
    for (const char* probe : {"Break", "Player", "Stranger"})
        script += enter(probe, "20 1 0") + "count /Probes/" + probe + "\n";
    const RunResult run = play(script + "count /Sink\n");
    EXPECT_EQ(run.counts(), (std::vector<int>{0, 0, 0, 1}));
}

// Three entries, with a dump after each. The untagged probe changes nothing; the player hides the
// room and starts the alarm. Then the player leaves, the alarm is switched off and the room on by
// hand, so any effect of another player entry would show in the third dump. There the room is
// still on and the alarm still off.
TEST(TriggerComponents, DisableObjectThisHidesItsParentOnAPlayerEntry) {
    const RunResult run =
        play(enter("Stranger", "-20 1 0") + "dump /RoomOnce /Alarm\n" + enter("Player", "-20 1 0") +
             "dump /RoomOnce /Alarm\n" +
             "place /Probes/Player 9 1 50\nframes 3\ndeactivate /Alarm\nactivate /RoomOnce\n" +
             enter("Player", "-20 1 0") + "dump /RoomOnce /Alarm /RoomOnce/Door\n");
    EXPECT_EQ(run.activity("/RoomOnce"), (std::vector<bool>{true, false, true})) << "the first entry only";
    EXPECT_EQ(run.activity("/Alarm"), (std::vector<bool>{false, true, false}))
        << "switched on before the hide";
    EXPECT_EQ(fieldOf(run.dump("/RoomOnce/Door"), "OnTriggerDisableObjectThis", "oneTimeUsage"), true);
}

// The room is switched back on between the two entries; without that, the second false would
// merely be left over from the first. The oneTimeUsage flag must stay false, as it is what marks a
// door as spent in the single-use test above.
TEST(TriggerComponents, DisableObjectThisWithMultipleTimesHidesItsParentAtEveryEntry) {
    const RunResult run = play(enter("Player", "-20 1 20") + "dump /RoomAgain\n" +
                               "place /Probes/Player 9 1 50\nframes 3\nactivate /RoomAgain\nframes 3\n" +
                               enter("Player", "-20 1 20") + "dump /RoomAgain /RoomAgain/Door\n");
    EXPECT_EQ(run.activity("/RoomAgain"), (std::vector<bool>{false, false}));
    EXPECT_EQ(fieldOf(run.dump("/RoomAgain/Door"), "OnTriggerDisableObjectThis", "oneTimeUsage"), false);
}

// The member acts on its parent, and a root object has none. It must then say so once and leave
// its own object on, not hide itself as a substitute.
TEST(TriggerComponents, DisableObjectThisOnARootObjectSaysSoAndHidesNothing) {
    const RunResult run = play(enter("Player", "-20 1 -20") + "dump /LooseDoor\n");
    EXPECT_EQ(run.logLines(),
              std::vector<std::string>{"OnTriggerDisableObjectThis: 'LooseDoor' has no parent to hide"});
    EXPECT_TRUE(run.active("/LooseDoor"));
}

// Colliders are picked by their position in the dumped component list, so this test depends on the
// order of /Wall's components in the scene. The first dump shows that the choice is exclusive:
// entry 0 is off while entry 1 is still on.
TEST(ToggleComponents, DisableBoxColliderSwitchesOffTheChosenCollider) {
    const RunResult run = play("activate /BoxOff\ndump /Wall\ndeactivate /BoxOff\n"
                               "activate /MeshOff\ndump /Wall\n");
    const auto d = run.dumps("/Wall");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["components"][0]["enabled"], false);
    EXPECT_EQ(d[0]["components"][1]["enabled"], true);
    EXPECT_EQ(d[1]["components"][1]["enabled"], false) << "hasMeshCol: col2";
}

// Both dumps follow their command without a frame, so locking and unlocking take effect during the
// switch itself. The script then locks again and reloads the scene while the lock holds; that
// teardown must pass without a log line.
TEST(ToggleComponents, DisableInteractableKeepsTheButtonUnusableWhileItsObjectIsActive) {
    const RunResult run = play("activate /Locker\ndump /Canvas/Fire\ndeactivate /Locker\ndump /Canvas/Fire\n"
                               "activate /Locker\nframes 1\nload Toggles\nframes 1\n");
    const auto d = run.dumps("/Canvas/Fire");
    ASSERT_EQ(d.size(), 2u);
    EXPECT_FALSE(interactable(d[0]));
    EXPECT_TRUE(interactable(d[1]));
    EXPECT_TRUE(run.logLines().empty()) << "nothing to restore while the scene goes";
}

// After the first dump the lamps are switched on by hand and the carriers off, so that activating
// the carriers again is a real change with something to undo. /Lamp2 is left out of this second
// round and is dumped just once. /NoLights carries the empty list.
TEST(ToggleComponents, DisableObjectAndObjectListSwitchTheirObjectsOffAtEveryActivation) {
    const RunResult run = play("activate /LampOff\nactivate /LightsOff\nactivate /NoLights\n"
                               "dump /Lamp /Lamp1 /Lamp2\n"
                               "activate /Lamp\nactivate /Lamp1\ndeactivate /LampOff\ndeactivate /LightsOff\n"
                               "activate /LampOff\nactivate /LightsOff\ndump /Lamp /Lamp1\n");
    EXPECT_EQ(run.activity("/Lamp"), (std::vector<bool>{false, false}));
    EXPECT_EQ(run.activity("/Lamp1"), (std::vector<bool>{false, false}));
    EXPECT_EQ(run.activity("/Lamp2"), (std::vector<bool>{false}));
    EXPECT_TRUE(run.logLines().empty()) << "an empty list switches nothing";
}

// The three counts stand for three events. Switching the burner off leaves one effect; switching
// it on again adds none; reloading the scene while the burner is on leaves zero. The effect
// appears at 4 2 -1, where the script had moved the burner, not at its original place.
TEST(ToggleComponents, DisableEnableParticleLeavesItsEffectWhereItsObjectDisappeared) {
    const RunResult run = play("place /Burner 4 2 -1\ndeactivate /Burner\ncount /Flames\ndump /Flames\n"
                               "activate /Burner\nframes 1\ncount /Flames\n"
                               "load Toggles\nframes 1\ncount /Flames\n");
    EXPECT_EQ(run.counts(), (std::vector<int>{1, 1, 0})) << "none left behind by the scene's own teardown";
    const json flames = run.dump("/Flames");
    EXPECT_EQ(flames["position"], json::array({4, 2, -1}));
    EXPECT_EQ(flames["rotation"], json::array({270, 0, 0}));
    EXPECT_TRUE(flames["active"]) << "activated, though its template is off";
}

// Destruction has to leave the effect just as switching off does. The effect is found at the
// torch's last position, inside the sink, and is not itself removed within the three frames.
TEST(ToggleComponents, DisableEnableParticleLeavesItsEffectWhenItsObjectIsDestroyedToo) {
    // The torch floats into the sink, which destroys it.
    const RunResult run = play("place /Torch 20 1 0\nframes 3\ncount /Torch\ncount /Flames\ndump /Flames\n");
    EXPECT_EQ(run.counts(), (std::vector<int>{0, 1}));
    EXPECT_EQ(run.dump("/Flames")["position"], json::array({20, 1, 0}));
}

// Dumps come in pairs around the deactivation. While /Rows is on, the attack button can be used
// and the ad button is hidden; once it goes off, the two swap. The icons are dumped once, after
// the activation that resets them.
TEST(ToggleComponents, CallFunctionResetsTheRowAndOnDeactivationSwapsInTheAdButton) {
    const RunResult run =
        play("activate /Rows\ndump /Canvas/Icon1 /Canvas/Icon2 /Canvas/Attack /Canvas/AdButton\n"
             "deactivate /Rows\ndump /Canvas/Attack /Canvas/AdButton\n");
    EXPECT_EQ(fieldOf(run.dump("/Canvas/Icon1"), "Image", "sprite"), "open");
    EXPECT_EQ(fieldOf(run.dump("/Canvas/Icon2"), "Image", "sprite"), "open");
    const auto attack = run.dumps("/Canvas/Attack");
    ASSERT_EQ(attack.size(), 2u);
    EXPECT_TRUE(interactable(attack[0]));
    EXPECT_FALSE(interactable(attack[1]));
    EXPECT_EQ(run.activity("/Canvas/AdButton"), (std::vector<bool>{false, true}));
}

// The sprite is set to "locked" between the two dumps, so the second "open" can come only from the
// ResetSprites call and not from the earlier activation. Both dumps are held to the same value.
TEST(ToggleComponents, CheckSpritesResetsItsImagesOnActivationAndOnRequest) {
    const RunResult run = play("activate /Canvas/Row\ndump /Canvas/Icon1\n"
                               "set /Canvas/Icon1 Image.sprite {\"sprite\": \"locked\"}\n"
                               "call /Canvas/Row OnEnableCheckSprites.ResetSprites\ndump /Canvas/Icon1\n");
    for (const auto& d : run.dumps("/Canvas/Icon1"))
        EXPECT_EQ(fieldOf(d, "Image", "sprite"), "open");
}

// The value starts at 5. Activating 98 and then 25 leaves 25, so the later one wins. Then 98 is
// switched off and on while /Impact25 stays active, and the value becomes 98: what decides is the
// most recent activation, not which carriers are on.
TEST(ToggleComponents, TheLastActivatedSetImpactValueSetsTheDamage) {
    const RunResult run =
        play("dump /GameManager\nactivate /Impact98\nactivate /Impact25\ndump /GameManager\n"
             "deactivate /Impact98\nactivate /Impact98\ndump /GameManager\n");
    const auto d = run.dumps("/GameManager");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(fieldOf(d[0], "GameManager", "impactValue"), 5);
    EXPECT_EQ(fieldOf(d[1], "GameManager", "impactValue"), 25);
    EXPECT_EQ(fieldOf(d[2], "GameManager", "impactValue"), 98) << "anew at every activation";
}

} // namespace
