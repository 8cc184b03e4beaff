// Record and replay: the runner's `hash` digests the live world, so two plays of one session must end in
// the same digest, and a different world in a different one.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;

namespace {

const std::string kBottom = "/Canvas/GameplayUi/Bottom";

std::vector<std::string> hashes(const RunResult& run) {
    std::vector<std::string> values;
    for (const auto& e : run.ofKind("hash"))
        values.push_back(e["value"].get<std::string>());
    return values;
}

// A minute of play in the jail: rockets, a grenade, pistol shots and a mine at the desk, the crates and
// the bars, with the debris and the routines that follow, and a digest every 15 s.
std::string aMinuteOfPlay() {
    std::string script = "frames 3\nclick /Canvas/MainMenu/Play\n";
    const std::vector<std::string> attacks = {"Explosives/Rocket", "Explosives/Grenade",
                                              "Guns/Pistol",       "Explosives/Heavy",
                                              "Specials/Mine",     "Explosives/Firework"};
    const std::vector<std::string> taps = {"1135 493", "330 420", "640 300", "160 500"};
    for (int round = 0; round < 4; ++round) {
        for (std::size_t k = 0; k < attacks.size(); ++k) {
            const std::string& attack = attacks[(k + round) % attacks.size()];
            script += "click " + kBottom + "/Tabs/" + attack.substr(0, attack.find('/')) + "\n";
            script += "click " + kBottom + "/" + attack + "\n";
            script += "tap " + taps[(k + round) % taps.size()] + "\nseconds 2\n";
        }
        script += "seconds 3\nhash\n";
    }
    return script;
}

TEST(Replay, AMinuteOfPlayEndsInTheSameDigestEveryTime) {
    const std::string script = aMinuteOfPlay();
    Session first(Session::ProjectData{}), second(Session::ProjectData{});
    const RunResult a = first.play(script), b = second.play(script);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    ASSERT_EQ(hashes(a).size(), 4u);
    EXPECT_EQ(hashes(a), hashes(b));
    EXPECT_GE(a.events.back()["gameTime"].get<double>(), 30.0) << "the run plays long enough";
    for (std::size_t k = 1; k < hashes(a).size(); ++k)
        EXPECT_NE(hashes(a)[k], hashes(a)[k - 1])
            << "the world moved on between digests " << k - 1 << " and " << k;
}

TEST(Replay, TheDigestSeesPosesFieldsAndActivation) {
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 2\nhash\nhash\n"
                                 "place /GameManager 1 2 3\nhash\n"
                                 "set /GameManager GameManager.impactValue 7\nhash\n"
                                 "deactivate /Canvas\nhash\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> h = hashes(run);
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[0], h[1]) << "nothing ran between the two";
    EXPECT_NE(h[1], h[2]) << "a pose";
    EXPECT_NE(h[2], h[3]) << "a public field";
    EXPECT_NE(h[3], h[4]) << "an object switched off";
    EXPECT_EQ(h[0].size(), 16u);
}

} // namespace
