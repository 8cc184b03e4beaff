// The consent screen and the quit scene, played through sandbox-run on the scenes of
// tests/scenarios/menus_consent: the age flag, the stored consent that later runs pass by themselves,
// rejecting, the privacy-policy link, and the quit delay.

#include "in_process_host.h"
#include "session.h"

#include "host/platform/application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// The last consent test opens the same scenario by its full path, so renaming the folder means
// changing both places.
constexpr const char* kScenario = "menus_consent";

// Joins each scene event's name and build index, as in "Gameplay#1", so one comparison of the list
// checks which scenes ran, their indices and their order.
std::vector<std::string> scenes(const RunResult& run) {
    std::vector<std::string> names;
    for (const auto& e : run.ofKind("scene"))
        names.push_back(e["name"].get<std::string>() + "#" + std::to_string(e["buildIndex"].get<int>()));
    return names;
}

// The ages sit on both sides of the limit: 16 stores a GDPR of 0 and 17 stores 1. The fractional
// cases show that 16.9 still counts as below it, and that the log cuts the value to 16 rather than
// rounding it to 17.
TEST(Consent, AcceptStoresTheConsentAndTheAgeFlagAndContinuesToBuildIndex1) {
    const struct {
        std::string scene, age; // age: the value written into the slider, or empty to leave it
        int gdpr;
        // Kept apart because the label and the log differ for fractions: 16.9 is shown as it is
        // but logged as 16.
        std::string shown, logged;
    } cases[] = {
        {"Consent", "17", 1, "17", "17"},
        {"Consent", "16", 0, "16", "16"},
        {"Consent", "", 0, "12", "12"},
        {"ContinuousConsent", "16.9", 0, "16.9", "16"},
        {"ContinuousConsent", "17.2", 1, "17.2", "17"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene + " " + c.age);
        // A new session for each case, since consent stored by one case would make the next
        // continue by itself.
        Session s(kScenario);
        // With no age given, no command is sent and the slider keeps its starting value. The line
        // break belongs to the command, so the script stays well formed either way.
        const std::string setAge = c.age.empty() ? "" : "set /Canvas/Age Slider.value " + c.age + "\n";
        // Both dumps come before the click, because Accept leaves this scene for Gameplay.
        const RunResult run = s.play("frames 1\ndump /Canvas/Continuing\n" + setAge +
                                         "dump /Canvas/AgeText\nclick /Canvas/Accept\n",
                                     c.scene);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_FALSE(run.active("/Canvas/Continuing")) << "no stored consent yet";
        EXPECT_EQ(run.field("/Canvas/AgeText", "Text", "text"), c.shown);
        // Both sliders start at 12 or 12.5, which the start-up line shows as 12.
        EXPECT_EQ(run.logLinesBesideAds(),
                  (std::vector<std::string>{"AgeValueCheck  : 12", "AgeValueCheck  : " + c.logged}));
        EXPECT_EQ(scenes(run), (std::vector<std::string>{c.scene + "#" + (c.scene == "Consent" ? "0" : "-1"),
                                                         "Gameplay#1"}));
        // Compares the whole store, so an extra key fails as well as a wrong value.
        EXPECT_EQ(s.prefs(), (json{{"Accepted", 1}, {"GDPR", c.gdpr}}));
    }
}

TEST(Consent, TheSliderFollowsThePointerAndShowsTheChosenAge) {
    // The tap at x = 310 is 170 pixels along the slider, and 170 / 1000 * 100 gives 17, the lowest
    // age in the table above that stores a GDPR of 1.
    Session s(kScenario);
    // The slider spans 1000 pixels from x = 140 over the ages 0 to 100.
    const RunResult run =
        s.play("frames 1\ntap 310 360\ndump /Canvas/AgeText\nclick /Canvas/Accept\n", "Consent");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.field("/Canvas/AgeText", "Text", "text"), "17");
    EXPECT_EQ(s.prefs()["GDPR"], 1);
}

TEST(Consent, ALaterRunContinuesByItselfAfterOneSecond) {
    // Both runs must use this one session, which carries the stored consent from the first to the
    // second.
    Session s(kScenario);
    const RunResult first =
        s.play("frames 1\nset /Canvas/Age Slider.value 30\nclick /Canvas/Accept\nframes 1\n", "Consent");
    ASSERT_EQ(first.exitCode, 0) << first.err;

    // Nothing is clicked here, so only the stored consent can move the run on; 1.5 seconds leaves
    // room for the one-second wait.
    const RunResult second =
        s.play("frames 1\ndump /Canvas/Continuing /Canvas/LinkMarker\nseconds 1.5\n", "Consent");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_TRUE(second.active("/Canvas/Continuing"));
    EXPECT_TRUE(second.active("/Canvas/LinkMarker")) << "the instance on a button runs the gate too";
    // Stops the test here if the second scene never came, since the lines below index it.
    ASSERT_EQ(scenes(second).size(), 2u);
    EXPECT_EQ(scenes(second)[1], "Gameplay#1");
    EXPECT_NEAR(second.ofKind("scene")[1]["gameTime"].get<double>(), 1.0, 1.0 / 60) << "one second, no input";
    EXPECT_EQ(s.prefs(), (json{{"Accepted", 1}, {"GDPR", 1}})) << "nothing is written again";
}

TEST(Consent, OnlyAcceptedEqualToOneCountsAsConsent) {
    Session s(kScenario);
    // A value of 2 tells a test for exactly 1 from one that takes anything but zero.
    s.setPrefs({{"Accepted", 2}});
    // Two seconds outlast the one-second wait, so a wrongly accepted value would show up as a
    // second scene.
    const RunResult run = s.play("frames 1\ndump /Canvas/Continuing\nseconds 2\n", "Consent");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.active("/Canvas/Continuing"));
    EXPECT_EQ(scenes(run), std::vector<std::string>{"Consent#0"});
}

// The age is set to 40 before rejecting, so an empty store also proves that the age flag isn't
// saved.
TEST(Consent, RejectQuitsAtOnceAndTheNextRunAsksAgain) {
    Session s(kScenario);
    const RunResult run =
        s.play("frames 1\nset /Canvas/Age Slider.value 40\nclick /Canvas/Reject\nframes 10\n", "Consent");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.ofKind("quit").size(), 1u);
    // The first frame is run by the script's opening command and the click takes the second. The
    // ten frames asked for afterwards would let a late quit show as a higher number.
    EXPECT_EQ(run.ofKind("quit")[0]["frame"], 2) << "at the end of the click's own frame";
    EXPECT_EQ(s.prefs(), json::object()) << "nothing is stored";

    const RunResult again = s.play("frames 1\ndump /Canvas/Continuing\nseconds 2\n", "Consent");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_FALSE(again.active("/Canvas/Continuing"));
    EXPECT_EQ(scenes(again), std::vector<std::string>{"Consent#0"});
}

TEST(Consent, TheLinkOpensThePrivacyPolicyAddressOfTheSettings) {
    Session s(kScenario);
    const RunResult run = s.play("frames 1\nclick /Canvas/Link\nframes 2\n", "Consent");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto urls = run.ofKind("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], "https://privacy.example/policy");
    // Takes the last log line, so anything logged after the link opens would fail this.
    EXPECT_EQ(run.logLines().back(), "Opening the privacy policy: https://privacy.example/policy");
    EXPECT_EQ(scenes(run), std::vector<std::string>{"Consent#0"}) << "the consent screen stays";
}

TEST(Consent, TheGateKeepsTheScreenAwake) {
    test_support::InProcessHost host;
    ASSERT_TRUE(host.open("tests/scenarios/menus_consent/data")) << host.error();
    // Read before the scene loads, to show that loading it is what changes the timeout and that it
    // wasn't already set.
    EXPECT_NE(host.app().platform().app.sleepTimeout(), host::Application::kNeverSleep);
    ASSERT_TRUE(host.load("")) << host.error();
    EXPECT_EQ(host.app().platform().app.sleepTimeout(), host::Application::kNeverSleep);
}

TEST(QuitScene, EndsTheApplication2_5sOfGameTimeAfterItStarts) {
    Session s(kScenario);
    // The script asks for 3.4 seconds in all, well past the expected quit, and the world report at
    // 2.4 splits the wait just before it.
    const RunResult run = s.play("seconds 2.4\nworld\nseconds 1\n", "Quit");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.ofKind("quit").size(), 1u);
    EXPECT_EQ(run.ofKind("world").size(), 1u) << "still running at 2.4 s";
    EXPECT_NEAR(run.ofKind("quit")[0]["gameTime"].get<double>(), 2.5, 1.0 / 60);
}

} // namespace
