// The player's settings panel in the main menu: volume, camera-shake strength and reduced motion are
// stored under keys of their own, shown again by the next run, and applied at once.

#include "session.h"

#include <gtest/gtest.h>

#include <string>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

const std::string kPanel = "/Canvas/Settings";

// Both plays use one Session and therefore one preferences file, which is how the second run can
// show values it never set itself.
TEST(Settings, ChangesAreStoredUnderTheirOwnKeysAndShownByTheNextRun) {
    Session s(Session::ProjectData{});
    // Seeds a key that is not a setting, so that the comparison after the run can show it
    // survived.
    s.setPrefs({{"MyLevel", 1}});
    // The two strengths are set by calling the panel's methods with exact values, while reduced
    // motion and Back go through real clicks. The dump comes last, so it shows the panel after
    // Back.
    const RunResult first = s.play("frames 2\nclick /Canvas/MainMenu/Settings\n"
                                   "call " +
                                   kPanel +
                                   " SettingsPanel.SetVolume 40\n"
                                   "call " +
                                   kPanel +
                                   " SettingsPanel.SetShakeStrength 25\n"
                                   "click " +
                                   kPanel + "/ReducedMotion\nclick " + kPanel +
                                   "/Back\n"
                                   "dump " +
                                   kPanel + "\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_FALSE(first.active(kPanel)) << "Back closes the panel";
    // Compares the whole object, so an extra key fails as well as a missing one. The switch must
    // be stored as the number 1, as json does not treat true as equal to it.
    EXPECT_EQ(
        s.prefs(),
        (json{
            {"MyLevel", 1}, {"settings.volume", 40}, {"settings.shake", 25}, {"settings.reducedMotion", 1}}))
        << "the game's own keys are untouched";

    const RunResult second = s.play("frames 2\nclick /Canvas/MainMenu/Settings\ndump " + kPanel + "/Volume " +
                                    kPanel + "/Shake " + kPanel + "/ReducedMotion\n");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.field(kPanel + "/Volume", "Slider", "value"), 40);
    EXPECT_EQ(second.field(kPanel + "/Shake", "Slider", "value"), 25);
    EXPECT_EQ(second.field(kPanel + "/ReducedMotion", "Text", "text"), "Reduced motion: on");
    // The message is only evaluated when the expectation fails, which means the list has an
    // element and front() is valid.
    EXPECT_TRUE(second.logLinesBesideAds().empty()) << second.logLinesBesideAds().front();
}

// The normal pass is the control: its 0.5 proves that the tap really launched something that slows
// the game, without which a scale of 1.0 under reduced motion would prove nothing.
TEST(Settings, ReducedMotionKeepsTheFlightOfARocketAtFullSpeed) {
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "normal");
        // A new Session per pass gives each its own preferences file, so nothing stored by the
        // first reaches the second.
        Session s(Session::ProjectData{});
        s.setPrefs({{"settings.reducedMotion", reduced ? 1 : 0}});
        // A rocket's flight puts the game into slow motion.
        const RunResult run = s.play("frames 3\nclick /Canvas/MainMenu/Play\n"
                                     "click /Canvas/GameplayUi/Bottom/Explosives/Rocket\n"
                                     "tap 640 300\nframes 3\nworld\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Exact comparison works here because 0.5 and 1.0 have exact binary forms.
        EXPECT_EQ(run.world()["timeScale"], reduced ? 1.0 : 0.5);
    }
}

} // namespace
