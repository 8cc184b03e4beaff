// The gameplay interface answers the player: one hint line that says what the armed attack does and how
// to fire it, notices that take its place while they show, and no selection left on a hidden button.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;

namespace {

// Each path is built from the one before, so the order of these definitions matters: strings in
// one file are initialised from top to bottom.
const std::string kUi = "/Canvas/GameplayUi";
const std::string kBottom = kUi + "/Bottom";
const std::string kHint = kBottom + "/Hint";

// The tab is clicked first so that the panel holding the attack button is open. The result ends in
// a newline, so further commands can be appended to it directly.
std::string arm(const std::string& panel, const std::string& attack) {
    return "click " + kBottom + "/Tabs/" + panel + "\nclick " + kBottom + "/" + panel + "/" + attack + "\n";
}

TEST(Interface, EachAttackButtonPutsItsOwnAdviceOnTheHintLine) {
    const std::vector<std::pair<std::string, std::string>> attacks = {
        {"Explosives", "Rocket"},   {"Explosives", "Bomb"},  {"Explosives", "Grenade"},
        {"Explosives", "Firework"}, {"Explosives", "Heavy"}, {"Guns", "Pistol"},
        {"Guns", "Shotgun"},        {"Specials", "Mine"},    {"Specials", "AirDrop"},
        {"Specials", "Laser"},      {"Specials", "Magnet"}};
    // The Heavy button is unlocked here as a watched rewarded advertisement would.
    std::string script = "frames 3\nclick /Canvas/MainMenu/Play\nset " + kBottom +
                         "/Explosives/Heavy Button.interactable true\n";
    // One dump follows each arming, so the k-th dump belongs to the k-th attack; the comparison
    // below relies on that pairing.
    for (const auto& [panel, attack] : attacks)
        script += arm(panel, attack) + "dump " + kHint + "\n";
    Session s(Session::ProjectData{});
    const RunResult run = s.play(script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> texts;
    // The label is found by position: the text sits in the hint object's third component, so
    // reordering that object's components breaks this lookup.
    for (const auto& e : run.ofKind("dump"))
        texts.push_back(e["components"][2]["fields"]["text"].get<std::string>());
    // Stops here on a mismatch, because the loop below indexes attacks with positions taken from
    // texts.
    ASSERT_EQ(texts.size(), attacks.size());
    for (std::size_t k = 0; k < texts.size(); ++k) {
        // The two arms have different types, so the conditional makes a temporary string, which
        // the const reference keeps alive for the loop body.
        const std::string& name = attacks[k].second == "AirDrop" ? "Air drop" : attacks[k].second;
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(texts[k].rfind(name == "Heavy" ? "Heavy shell" : name, 0), 0u) << texts[k];
        const bool saysHow =
            texts[k].find("tap") != std::string::npos || texts[k].find("hold") != std::string::npos;
        EXPECT_TRUE(saysHow) << "how to fire it: " << texts[k];
    }
    // gtest evaluates the streamed message only on failure, so front is not called on an empty
    // list.
    EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
}

// The hint is dumped three times: with the mine armed, after the tap that places it, and after
// arming again. It gives way by having its text component disabled, so the test reads that
// component's enabled state rather than whether the object is active.
TEST(Interface, ANoticeTakesTheHintLinesPlaceWhileItShows) {
    Session s(Session::ProjectData{});
    const RunResult run =
        s.play("frames 3\nclick /Canvas/MainMenu/Play\n" + arm("Specials", "Mine") + "frames 1\ndump " +
               kHint + "\ntap 640 420\nframes 2\ndump " + kHint + " " + kBottom + "/MinePlaced\n" +
               arm("Specials", "Mine") + "frames 2\ndump " + kHint + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<bool> shown;
    // The second dump command also covers the notice, so entries are filtered by path to keep only
    // the hint's states.
    for (const auto& e : run.ofKind("dump"))
        if (e["path"] == kHint) shown.push_back(e["components"][2]["enabled"].get<bool>());
    EXPECT_TRUE(run.active(kBottom + "/MinePlaced"));
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true})) << "shown, aside for the notice, shown again";
}

// The world is dumped one frame after the click on Detonate, by which time the button has hidden.
// A selection still pointing at it would show there as something other than null.
TEST(Interface, NoSelectionStaysOnAButtonThatHid) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 3\nclick /Canvas/MainMenu/Play\n" + arm("Explosives", "Bomb") +
                                 "tap 640 420\nframes 2\nclick " + kUi + "/Detonate\nframes 1\nworld\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.world()["selection"].is_null()) << run.world()["selection"];
}

// Widgets answer in real time: in slow motion and in pause every click acts in the frame it lands in.
TEST(Interface, ButtonsAnswerAtOnceInSlowMotionAndWhilePaused) {
    Session s(Session::ProjectData{});
    const RunResult run =
        s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick " + kUi + "/SlowMotion\nworld\nclick " +
               kBottom + "/Tabs/Guns\ndump " + kBottom + "/Guns\nclick " + kUi +
               "/Pause\nworld\ndump /Canvas/PauseMenu\n"
               "click /Canvas/PauseMenu/Panel/Resume\nworld\ndump /Canvas/PauseMenu\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<double> scales;
    for (const auto& e : run.ofKind("world"))
        scales.push_back(e["timeScale"].get<double>());
    EXPECT_EQ(scales.size(), 3u);
    // The size check above does not stop the test, so at is used here: with too few dumps it
    // throws, where plain indexing would be undefined.
    EXPECT_NEAR(scales.at(0), 0.15, 1e-6) << "slow motion";
    EXPECT_EQ(scales.at(1), 0) << "paused";
    // Resuming returns to normal speed, not to the 0.15 that was in force before the pause.
    EXPECT_EQ(scales.at(2), 1) << "resumed";
    std::vector<bool> menu;
    // The Guns panel is dumped in the same run, so its entry has to be skipped to leave the menu's
    // two states.
    for (const auto& e : run.ofKind("dump"))
        if (e["path"] == "/Canvas/PauseMenu") menu.push_back(e["active"].get<bool>());
    EXPECT_EQ(menu, (std::vector<bool>{true, false}))
        << "the pause menu came and went in the frames of its clicks";
    EXPECT_TRUE(run.active(kBottom + "/Guns")) << "a tab switched in slow motion";
}

// The text the player reads on a widget and its children, from the runner's layout.
std::vector<std::string> textsUnder(const RunResult& run, std::size_t layout, const std::string& path) {
    std::vector<std::string> texts;
    const std::vector<nlohmann::json> layouts = run.ofKind("layout");
    for (const auto& w : layouts.at(layout)["widgets"])
        if (w["path"].get<std::string>().rfind(path, 0) == 0 && w.contains("text"))
            texts.push_back(w["text"]);
    return texts;
}

// The middle step changes gravity through a direct call to GameManager, bypassing the buttons. A
// label updated only by its own click handlers would still read "normal" in the second layout.
TEST(Interface, TheGravityLabelTellsTheWorldsGravityWhateverSetIt) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 3\nclick /Canvas/MainMenu/Play\nlayout\n"
                                 "call /GameManager GameManager.EnableOuterGravity\nframes 1\nlayout\n"
                                 "click " +
                                 kUi + "/Gravity\nclick " + kUi + "/UpperPanel/Upward\nframes 1\nlayout\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    using Texts = std::vector<std::string>;
    EXPECT_EQ(textsUnder(run, 0, kUi + "/Gravity"), Texts{"Gravity: normal"});
    EXPECT_EQ(textsUnder(run, 1, kUi + "/Gravity"), Texts{"Gravity: sideways"}) << "set by no gravity button";
    EXPECT_EQ(textsUnder(run, 2, kUi + "/Gravity"), Texts{"Gravity: upward"});
}

// Firestorm is chosen first so that the reward has an armed attack to replace. The layouts then
// catch three stages: one frame after the press, a second later with the advertisement up, and
// three frames after it closes, when the reward has taken effect.
TEST(Interface, AnAdvertisedButtonSaysItIsLoadingThenShowsTheAdvertisementAndArmsItsAttack) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 3\nclick /Canvas/MainMenu/Play\nclick " + kBottom +
                                 "/Explosives/Firestorm\nclick " + kBottom +
                                 "/Explosives/WatchAd\nframes 1\nlayout\nseconds 1\nlayout\n"
                                 "ads close\nframes 3\nlayout\ndump /Targeting\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    using Texts = std::vector<std::string>;
    // The text ends in a single ellipsis character, not three dots, and the comparison is exact.
    EXPECT_EQ(textsUnder(run, 0, kBottom + "/AdLoading"), Texts{"Loading the advertisement\u2026"})
        << "the press is seen to land while the advertisement loads";
    EXPECT_TRUE(textsUnder(run, 1, kBottom + "/AdLoading").empty()) << "gone once the advertisement is up";
    bool shown = false;
    // Other advertising actions may be in the list, so it is scanned for one that starts with
    // "show rewarded", and a match once found is kept.
    for (const std::string& a : run.adActions())
        shown = shown || a.rfind("show rewarded", 0) == 0;
    EXPECT_TRUE(shown) << "shown as soon as it loaded, without a second press";
    EXPECT_EQ(run.field("/Targeting", "MousePosition", "attack5Selected"), true)
        << "the reward arms its attack";
    EXPECT_EQ(run.field("/Targeting", "MousePosition", "attack9Selected"), false);
    EXPECT_TRUE(textsUnder(run, 2, kBottom + "/Fire").empty()) << "the firestorm's fire button went with it";
    // With the reward granted, the button that offered the advertisement no longer shows any text.
    EXPECT_TRUE(textsUnder(run, 2, kBottom + "/Explosives/WatchAd").empty());
}

} // namespace
