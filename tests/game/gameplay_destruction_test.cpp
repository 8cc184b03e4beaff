// The shipped Gameplay scene's destruction, played through sandbox-run: in each environment every attack,
// armed from its button and aimed at a structure (tapped, held and slid onto it, dropped from the UFO or
// fired from the tank), breaks a structure within 10 s of game time, and the
// loose pieces come to rest on the floor; after a round of every attack and a minute of game time, no copy
// of any template is left. The structures and their pieces are read from the scene file itself.

#include "session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using game_test::gameplayPixel;
using game_test::Point;
using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

const std::string kBottom = "/Canvas/GameplayUi/Bottom";

const json& scene() {
    static const json s = [] {
        std::ifstream in(std::string(SANDBOX_SOURCE_DIR) + "/data/scenes/Gameplay.scene.json");
        return json::parse(in);
    }();
    return s;
}

bool hasComponent(const json& o, const std::string& type) {
    for (const auto& c : o.value("components", json::array()))
        if (c["type"] == type) return true;
    return false;
}

/// The breakable structures of an environment, by name, with the names of their pieces.
std::map<std::string, std::vector<std::string>> structures(const std::string& environment) {
    std::map<std::string, std::vector<std::string>> found;
    for (const auto& root : scene()["objects"]) {
        if (root["name"] != environment) continue;
        for (const auto& child : root["children"]) {
            if (!hasComponent(child, "OnTriggerEnablePieces")) continue;
            std::vector<std::string>& pieces = found[child["name"]];
            for (const auto& part : child["children"])
                if (part["name"] == "Pieces")
                    for (const auto& piece : part["children"])
                        pieces.push_back(piece["name"]);
        }
    }
    return found;
}

std::string dumpStructures(const std::string& environment) {
    std::string s = "dump";
    for (const auto& [name, pieces] : structures(environment))
        s += " /" + environment + "/" + name;
    return s + "\n";
}

bool broken(const json& dump) {
    for (const auto& c : dump["components"])
        if (c["type"] == "OnTriggerEnablePieces")
            return c["fields"]["oneTimeUsage"].get<bool>() || c["fields"]["oneTimeUsage1"].get<bool>();
    return false;
}

// Whether a structure's own trigger volume, which counts the hits, is still switched on.
bool hitVolumeOn(const json& dump) {
    for (const auto& c : dump["components"])
        if (c["type"] == "BoxCollider") return c["enabled"].get<bool>();
    return false;
}

struct Environment {
    int level;
    std::string name;
    Point structure; // most attacks aim here (a structure of health 60)
    Point laserTarget, magnetTarget;
    Point tank; // where the tank is put to fire along +z at a structure; the UFO drops from where it starts
};

const std::vector<Environment> kEnvironments = {
    {0, "Jail", {-0.5, 1.5, -11.8}, {5.4, 1.5, 12.6}, {5.4, 1.5, 12.6}, {6.5, 0.7, 4}},
    {1, "Classroom", {1, 1.51, 0.3}, {5.5, 1.51, 8}, {1, 1.51, 0.3}, {15, 0.7, -13}},
    {2, "SpaceStation", {0, 2, -11}, {8, 6, 0}, {16.3, 1.5, -11.2}, {0, 0.7, 4}},
};

struct Attack {
    // Structure: tapped at the structure; Held: the fire widget held and slid onto it; Ufo: the UFO's drop
    // where it starts; Tank: fired from the tank put in front of a structure.
    enum class Aim { Structure, Laser, Magnet, Held, Ufo, Tank };
    Attack(std::string n, std::string a, int t = 1, std::string th = "", Aim at = Aim::Structure)
        : name(std::move(n)), arm(std::move(a)), taps(t), then(std::move(th)), aim(at) {}
    std::string name;
    std::string arm;  // script lines that arm it
    int taps;         // guns fire one shot a tap
    std::string then; // what follows the taps
    Aim aim;
};

std::string button(const std::string& panel, const std::string& attack) {
    return "click " + kBottom + "/Tabs/" + panel + "\nclick " + kBottom + "/" + panel + "/" + attack + "\n";
}

const std::vector<Attack> kAttacks = {
    {"Rocket", button("Explosives", "Rocket")},
    {"Bomb", button("Explosives", "Bomb"), 1, "frames 5\nclick /Canvas/GameplayUi/Detonate\n"},
    {"Grenade", button("Explosives", "Grenade")},
    {"Firework", button("Explosives", "Firework")},
    // A rewarded advertisement unlocks it first.
    {"Heavy", "click " + kBottom + "/Tabs/Explosives\nclick " + kBottom +
                  "/Explosives/WatchAd\nseconds 1\nclick " + kBottom +
                  "/Explosives/WatchAd\nframes 1\nads close\nframes 2\n" + button("Explosives", "Heavy")},
    {"Firestorm", button("Explosives", "Firestorm"), 0, "", Attack::Aim::Held},
    {"Pistol", button("Guns", "Pistol"), 4},
    {"MachineGun", button("Guns", "MachineGun"), 0, "", Attack::Aim::Held},
    {"Shotgun", button("Guns", "Shotgun"), 3},
    {"Ufo", button("Guns", "Ufo"), 0, "", Attack::Aim::Ufo},
    {"Tank", button("Guns", "Tank"), 0, "", Attack::Aim::Tank},
    {"Mine", button("Specials", "Mine")},
    {"AirDrop", button("Specials", "AirDrop")},
    {"Laser", button("Specials", "Laser"), 1, "", Attack::Aim::Laser},
    {"Magnet", button("Specials", "Magnet"), 1, "", Attack::Aim::Magnet},
    // Its button comes with an advertisement break; here it is armed directly.
    {"BlackHole", "activate /Targeting\ncall /Targeting MousePosition.Attack13Selected\n", 1, "",
     Attack::Aim::Magnet},
};

const std::string kStart = "frames 3\n"; // the stored environment and DirectPlay open the gameplay interface

void setStage(const Session& s, const Environment& e) {
    s.setPrefs({{"MyLevel", e.level}, {"DirectPlay", 1}});
}

std::string strike(const Environment& e, const Attack& a) {
    const Point at = a.aim == Attack::Aim::Laser    ? e.laserTarget
                     : a.aim == Attack::Aim::Magnet ? e.magnetTarget
                                                    : e.structure;
    std::string s = a.arm;
    // The laser's handle and the fire widget of the held attacks share one place on the screen.
    if (a.aim == Attack::Aim::Laser) // held by its handle, then dragged over the structure
        return s + "down 1145 410\nframes 3\nmove " + gameplayPixel(at) + "\nframes 120\nup\n";
    if (a.aim == Attack::Aim::Held)
        return s + "down 1145 410\nframes 3\nmove " + gameplayPixel(at) + "\nseconds 6\nup\n";
    if (a.aim == Attack::Aim::Ufo) // once the bomb has blasted the ground, back to the attack panels
        return s + "click /Canvas/GameplayUi/UfoControls/Drop\nseconds 2\nclick "
                   "/Canvas/GameplayUi/UfoControls/Back\n";
    if (a.aim == Attack::Aim::Tank) { // the aim stick pressed at its centre fires straight ahead
        char place[96];
        std::snprintf(place, sizeof place, "place /TankRig/Tank %g %g %g\n", e.tank.x, e.tank.y, e.tank.z);
        return s + place + "frames 2\ndown 1150 380\nseconds 3\nup\n";
    }
    for (int k = 0; k < a.taps; ++k)
        s += "tap " + gameplayPixel(at) + "\nframes 20\n";
    return s + a.then;
}

TEST(GameplayDestruction, EveryAttackBreaksAStructureInEachEnvironmentAndThePiecesComeToRest) {
    for (const Environment& e : kEnvironments) {
        const auto all = structures(e.name);
        ASSERT_GE(all.size(), 6u) << e.name;
        for (const Attack& a : kAttacks) {
            SCOPED_TRACE(e.name + ", " + a.name);
            Session s(Session::ProjectData{});
            setStage(s, e);
            std::string script = kStart + "world\n" + strike(e, a);
            for (int k = 0; k < 20; ++k) // up to 20 s of real time, at least 10 s of game time
                script += "seconds 1\n" + dumpStructures(e.name);
            const RunResult first = s.play(script);
            ASSERT_EQ(first.exitCode, 0) << first.err;
            const double armedAt = first.world()["gameTime"].get<double>();
            std::string hit;
            double brokeAt = -1;
            bool volumeOn = true;
            for (const auto& d : first.ofKind("dump"))
                if (broken(d)) {
                    hit = d["path"].get<std::string>().substr(e.name.size() + 2);
                    brokeAt = d["gameTime"].get<double>() - armedAt;
                    volumeOn = hitVolumeOn(d);
                    break;
                }
            ASSERT_FALSE(hit.empty()) << "nothing broke";
            EXPECT_LE(brokeAt, 10.5) << hit << " broke late";
            EXPECT_FALSE(volumeOn) << hit << " still counts hits once its pieces are out";
            EXPECT_TRUE(first.logLinesBesideAds().empty()) << first.logLinesBesideAds().front();

            // The same play again, then the pieces of what broke first: still, and on the floor. A piece
            // that a blast or a tipped gravity threw out of the room is gone by then; a play that replays
            // identically tells which are left.
            const std::string play = kStart + strike(e, a) + "seconds 24\n";
            std::string counts;
            for (const std::string& piece : all.at(hit))
                counts += "count /" + e.name + "/" + hit + "/Pieces/" + piece + "\n";
            Session again(Session::ProjectData{});
            setStage(again, e);
            const RunResult left = again.play(play + counts + "world\n");
            ASSERT_EQ(left.exitCode, 0) << left.err;
            std::string rest = play + "dump";
            int present = 0;
            for (const auto& c : left.ofKind("count"))
                if (c["n"].get<int>() > 0) {
                    rest += " " + c["path"].get<std::string>();
                    ++present;
                }
            // Under the sideways gravity of a broken pane everything slides out of the open room.
            if (left.world()["gravity"][1].get<double>() < 0) {
                EXPECT_GE(present, int(all.at(hit).size()) / 2)
                    << "most pieces of " << hit << " stay in the room";
            }
            if (present == 0) continue;
            Session third(Session::ProjectData{});
            setStage(third, e);
            const RunResult second = third.play(rest + "\n");
            ASSERT_EQ(second.exitCode, 0) << second.err;
            int moving = 0, below = 0;
            for (const auto& d : second.ofKind("dump")) {
                if (!d["activeInHierarchy"].get<bool>()) continue; // gone with a field, or with its bomb
                for (const auto& c : d["components"])
                    if (c["type"] == "RigidBody") {
                        const json v = c["fields"]["velocity"];
                        const double speed =
                            std::hypot(v[0].get<double>(), v[1].get<double>(), v[2].get<double>());
                        if (speed > 0.5) ++moving;
                    }
                // A wedge's origin is the middle of its long face, so one lying on that face has it on the
                // floor.
                if (d["position"][1].get<double>() < -0.05) ++below;
            }
            EXPECT_EQ(moving, 0) << "pieces of " << hit << " still moving";
            EXPECT_EQ(below, 0) << "pieces of " << hit << " under the floor";
        }
    }
}

TEST(GameplayDestruction, ARoundOfEveryAttackLeavesNoCopyBehindAfterAMinute) {
    std::vector<std::string> copies;
    for (const auto& t : scene()["templates"])
        copies.push_back(t["name"]);
    for (const Environment& e : kEnvironments) {
        SCOPED_TRACE(e.name);
        Session s(Session::ProjectData{});
        setStage(s, e);
        std::string script = kStart;
        for (const Attack& a : kAttacks)
            script += strike(e, a) + "frames 30\n";
        // Whether the heavy shell meets a tagged surface depends on what the round left where it lands; the
        // strike it would start is started here in any case.
        script += "call /GameManager GameManager.Category1MassiveAttack5\n";
        std::string counts;
        for (const std::string& c : copies)
            counts += "count /" + c + "\n";
        counts += "count /Wreck\ncount /BrokenPlane\n";
        // The massive strike's effects are scene objects that it shows: each switches itself off in time.
        const std::string effects =
            "dump /Strike/Flash /Strike/Cloud /Strike/Fire /Strike/Nuke\ncount /Strike/Nuke/Blast\n";
        const RunResult run = s.play(script + counts + "seconds 120\nworld\n" + counts + effects);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_GE(run.world()["gameTime"].get<double>(), 60);
        for (const std::string path : {"/Strike/Flash", "/Strike/Cloud", "/Strike/Fire"})
            EXPECT_FALSE(run.active(path)) << path << " still shows";
        EXPECT_TRUE(run.active("/Strike/Nuke")) << "the strike was shown";
        EXPECT_EQ(run.count("/Strike/Nuke/Blast"), 0) << "the blast removed itself";
        auto n = run.ofKind("count");
        n.pop_back();
        ASSERT_EQ(n.size() % 2, 0u);
        const std::size_t half = n.size() / 2;
        int during = 0;
        for (std::size_t i = 0; i < half; ++i) {
            during += n[i]["n"].get<int>();
            EXPECT_EQ(n[half + i]["n"], 0) << n[i]["path"] << " is left (" << n[i]["n"] << " during play)";
        }
        EXPECT_GT(during, 5);
        EXPECT_TRUE(run.logLinesBesideAds().empty()) << run.logLinesBesideAds().front();
    }
}

} // namespace
