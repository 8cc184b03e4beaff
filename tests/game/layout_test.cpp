// The interface in every state at phone, tablet and desktop sizes, as the runner's layout reports it: no two
// controls overlap, none lies off the screen or under the banner, every text fits its box, and no text lies
// over a control it does not belong to.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;

namespace {

const std::string kUi = "/Canvas/GameplayUi";
const std::string kBottom = kUi + "/Bottom";
const char* const kSizes[] = {"1280x720", "720x1280", "2400x1080", "1080x2400", "390x844"};

std::string arm(const std::string& panel, const std::string& attack) {
    return "click " + kBottom + "/Tabs/" + panel + "\nclick " + kBottom + "/" + panel + "/" + attack +
           "\nframes 2\n";
}

const std::string kPlay = "frames 3\nclick /Canvas/MainMenu/Play\nframes 2\n";
// The advertisement that unlocks the heavy shell, watched to its end.
const std::string kHeavyUnlocked =
    kPlay + "click " + kBottom + "/Explosives/WatchAd\nseconds 1\nads close\nframes 3\n";

struct State {
    const char* name;
    std::string script; // played on a 1280x720 screen; then the layout at every size
};

std::vector<State> states() {
    std::vector<State> all = {
        {"main menu", "frames 3\n"},
        {"main menu with its banner", "frames 3\nseconds 1\n"},
        {"settings", "frames 3\nclick /Canvas/MainMenu/Settings\nframes 1\n"},
        {"explosives panel", kPlay},
        {"guns panel", kPlay + "click " + kBottom + "/Tabs/Guns\n"},
        {"specials panel", kPlay + "click " + kBottom + "/Tabs/Specials\n"},
        {"gravity panel", kPlay + "click " + kUi + "/Gravity\nframes 1\n"},
        {"heavy shell armed after its advertisement", kHeavyUnlocked},
        {"advertisement loading", kPlay + "click " + kBottom + "/Explosives/WatchAd\nframes 2\n"},
        {"laser held", kPlay + arm("Specials", "Laser") + "down 1145 410\nframes 3\n"},
        {"bomb planted", kPlay + arm("Explosives", "Bomb") + "tap 640 360\nframes 5\n"},
        {"UFO", kPlay + arm("Guns", "Ufo") + "seconds 4\nads close\nframes 3\n"},
        {"UFO after the laser", kPlay + arm("Specials", "Laser") + arm("Guns", "Ufo")},
        {"tank", kPlay + arm("Guns", "Tank")},
        {"pause", kPlay + "click " + kUi + "/Pause\nframes 1\n"},
        {"restart panel", kPlay + "click " + kUi + "/Restart\nframes 1\n"},
        {"countdown", kPlay + arm("Specials", "BlackHole") + "seconds 1\n"},
        {"advertisement showing", kPlay + arm("Specials", "BlackHole") + "seconds 3.5\n"},
        {"gameplay with the banner", "prefs DirectPlay 1\nframes 3\nseconds 1\n"},
        // The view stick shows itself for a moment when the room opens, while the banner arrives.
        {"gameplay opening, the view stick shown", "prefs DirectPlay 1\nframes 40\n"},
        {"UFO with the banner", "prefs DirectPlay 1\nframes 3\nseconds 1\n" + arm("Guns", "Ufo") +
                                    "seconds 4\nads close\nframes 3\n"},
        {"interface hidden", kPlay + "click " + kUi + "/HideButtons\nframes 1\n"},
    };
    const std::pair<const char*, const char*> attacks[] = {
        {"Explosives", "Rocket"},   {"Explosives", "Bomb"},      {"Explosives", "Grenade"},
        {"Explosives", "Firework"}, {"Explosives", "Firestorm"}, {"Guns", "Pistol"},
        {"Guns", "MachineGun"},     {"Guns", "Shotgun"},         {"Specials", "Mine"},
        {"Specials", "AirDrop"},    {"Specials", "Laser"},       {"Specials", "Magnet"}};
    for (const auto& [panel, attack] : attacks)
        all.push_back({attack, kPlay + arm(panel, attack)});
    return all;
}

struct Box {
    std::string path;
    double x, y, w, h;
};

Box boxOf(const nlohmann::json& entry, const std::string& path) {
    const auto& r = entry["rect"];
    return {path, r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
}

// Overlapping by more than half a pixel each way: rounding leaves widgets that only touch apart.
bool overlap(const Box& a, const Box& b) {
    const double across = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const double down = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return across > 0.5 && down > 0.5;
}

bool inside(const Box& a, const Box& b) {
    return a.x >= b.x - 0.5 && a.y >= b.y - 0.5 && a.x + a.w <= b.x + b.w + 0.5 &&
           a.y + a.h <= b.y + b.h + 0.5;
}

// One widget inside the other: a button's label, or a panel's control.
bool nested(const std::string& a, const std::string& b) {
    return a.rfind(b + "/", 0) == 0 || b.rfind(a + "/", 0) == 0;
}

/// Every fault of one layout, one line each.
std::vector<std::string> faults(const nlohmann::json& layout) {
    std::vector<std::string> out;
    const double width = layout["screen"][0], height = layout["screen"][1];
    std::vector<Box> controls, banners, texts;
    for (const auto& ad : layout["ads"])
        if (ad["format"] == "banner") banners.push_back(boxOf(ad, "the banner"));
    for (const auto& w : layout["widgets"]) {
        const Box box = boxOf(w, w["path"]);
        // A text wholly under a later widget that takes the pointer (a backdrop, a badge) is not seen.
        for (Box& text : texts)
            if (inside(text, box) && (w["interactive"] || w["blocker"])) text.path.clear();
        if (w.contains("text") && !w["textFits"])
            out.push_back("text of " + box.path + " (" + w["textSize"].dump() + ") does not fit " +
                          w["rect"].dump() + ": " + w["text"].get<std::string>());
        if (w.contains("text") && !w["textDrawable"])
            out.push_back("text of " + box.path +
                          " has a character the font cannot draw: " + w["text"].get<std::string>());
        if (!w["interactive"]) {
            if (w.contains("text")) texts.push_back(box);
            continue;
        }
        if (box.x < -0.5 || box.y < -0.5 || box.x + box.w > width + 0.5 || box.y + box.h > height + 0.5)
            out.push_back(box.path + " " + w["rect"].dump() + " is off the screen");
        for (const Box& other : controls)
            if (overlap(box, other)) out.push_back(box.path + " overlaps " + other.path);
        for (const Box& banner : banners)
            if (overlap(box, banner)) out.push_back(box.path + " is under the banner");
        controls.push_back(box);
    }
    // A text that lies over a control it does not label hides it, or is hidden by it.
    for (const Box& text : texts)
        for (const Box& control : controls)
            if (!text.path.empty() && overlap(text, control) && !nested(text.path, control.path))
                out.push_back("text of " + text.path + " lies over " + control.path);
    return out;
}

TEST(Layout, EveryStateFitsEveryScreenWithoutOverlapsOrOverflowingText) {
    std::string sizes;
    for (const char* size : kSizes)
        sizes += std::string("screen ") + size + "\nlayout\n";
    for (const State& state : states()) {
        Session s(Session::ProjectData{});
        const RunResult run = s.play(state.script + sizes);
        ASSERT_EQ(run.exitCode, 0) << state.name << ": " << run.err;
        const auto layouts = run.ofKind("layout");
        ASSERT_EQ(layouts.size(), std::size(kSizes)) << state.name;
        for (std::size_t k = 0; k < layouts.size(); ++k) {
            EXPECT_GT(layouts[k]["widgets"].size(), 0u) << state.name;
            for (const std::string& fault : faults(layouts[k]))
                ADD_FAILURE() << state.name << " at " << kSizes[k] << ": " << fault;
        }
    }
}

bool shows(const nlohmann::json& layout, const std::string& prefix) {
    for (const auto& w : layout["widgets"])
        if (w["path"].get<std::string>().rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(Layout, LeavingAnAttackModeTakesItsWidgetsAndHintsAway) {
    struct Case {
        const char* what;
        std::string script;
        std::string gone; // no widget under this path is drawn afterwards
    };
    const Case cases[] = {
        {"the laser for the UFO", arm("Specials", "Laser") + arm("Guns", "Ufo"), "/LaserRig"},
        {"the laser for a rocket", arm("Specials", "Laser") + arm("Explosives", "Rocket"), "/LaserRig"},
        {"the machine gun for a pistol", arm("Guns", "MachineGun") + arm("Guns", "Pistol"),
         kBottom + "/Fire"},
        {"the firestorm for the heavy shell's advertisement",
         arm("Explosives", "Firestorm") + "click " + kBottom +
             "/Explosives/WatchAd\nseconds 1\nads close\nframes 3\n",
         kBottom + "/Fire"},
        {"the tank for a grenade", arm("Guns", "Tank") + arm("Explosives", "Grenade"),
         kBottom + "/TankSticks"},
        {"the UFO by its Back button",
         arm("Guns", "Ufo") + "seconds 4\nads close\nframes 2\nclick " + kUi +
             "/UfoControls/Back\nframes 2\n",
         kUi + "/UfoControls"},
    };
    for (const Case& c : cases) {
        Session s(Session::ProjectData{});
        const RunResult run = s.play(kPlay + c.script + "layout\n");
        ASSERT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        EXPECT_FALSE(shows(run.ofKind("layout").back(), c.gone))
            << c.what << ": " << c.gone << " still shows";
    }
}

} // namespace
