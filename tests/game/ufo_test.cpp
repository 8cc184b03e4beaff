// The UFO, played through sandbox-run on the scene of tests/scenarios/ufo: Ufo (tag "UFO", scale 3, turned
// so that its own right is world +z, speed 10) inside four boundaries, Right at z = 67, Left at z = -67,
// Top at y = 37 and Bottom at y = -37; Visitor, an untagged body beside the right boundary; Stray, a second
// UFO with the side-less boundary Unmarked at z = 20 in its way; Shell and Dud, bodies with OnTriggerUFOFire
// above a "ground" pad and a "blank" deck.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

constexpr const char* kScenario = "ufo";

// Each call builds its own Session, so nothing a script sets or moves carries over into the next
// run. One frame runs before the script's first command. The text is joined as it stands, so
// commands need their own newlines.
RunResult play(const std::string& script) {
    Session session(kScenario);
    return session.play("frames 1\n" + script, "Ufo");
}

// The result keeps the order of the run's dumps, so index i is the i-th dump of that path. It is
// empty when the path was not dumped, hence the size checks before callers index it.
std::vector<json> positions(const RunResult& run, const std::string& path) {
    std::vector<json> found;
    for (const auto& e : run.ofKind("dump"))
        if (e["path"] == path) found.push_back(e["position"]);
    return found;
}

// Counts whole lines that equal the text; a line that merely contains it adds nothing.
int lines(const RunResult& run, const std::string& text) {
    int n = 0;
    for (const auto& line : run.logLines())
        n += line == text;
    return n;
}

// A new direction replaces the one before without a stop between them: after Right, half a second
// of Up adds 5 to y and leaves z at 10. Were the movement multiplied by the object's scale of 3,
// the first second would end at z = 30.
TEST(UfoController, MovesTheLastChosenWayAlongItsOwnAxesUnscaledUntilStopped) {
    const RunResult run =
        play("call /Ufo UFOController.Right\nseconds 1\ndump /Ufo\ncall /Ufo UFOController.Up\n"
             "seconds 0.5\ndump /Ufo\ncall /Ufo UFOController.Left\nseconds 0.5\ndump /Ufo\n"
             "call /Ufo UFOController.Down\nseconds 0.5\ndump /Ufo\n"
             "call /Ufo UFOController.DisableAllMovements\nseconds 1\ndump /Ufo\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto p = positions(run, "/Ufo");
    // The loop below reads one expected row per dump, so a different count has to end the test
    // here.
    ASSERT_EQ(p.size(), 5u);
    const double expected[][2] = {{0, 10}, {5, 10}, {5, 5}, {0, 5}, {0, 5}}; // y, z
    for (std::size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(p[i][0].get<double>(), 0, 1e-4);
        EXPECT_NEAR(p[i][1].get<double>(), expected[i][0], 1e-3);
        EXPECT_NEAR(p[i][2].get<double>(), expected[i][1], 1e-3);
    }
    EXPECT_EQ(run.field("/Ufo", "UFOController", "CanLerp"), false);
}

// The flags are written directly because the movement calls leave a single direction in force.
// CanLerp has to be set as well, since no movement call does it here.
TEST(UfoController, RightWinsOverLeftLeftOverUpUpOverDownAndSpeed0KeepsItStill) {
    struct Case {
        std::string flags;
        double y, z;
    };
    const std::vector<Case> cases = {
        {"isRight isLeft isUp isDown", 0, 10},
        {"isLeft isUp", 0, -10},
        {"isUp isDown", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::string script = "set /Ufo UFOController.CanLerp true\n";
        // Splits the flags at the spaces. For "isLeft isUp" the first find gives 6, so the name is
        // characters 0 to 5 and the next starts at 7. There find returns npos, substr cuts the
        // oversized length to what is left, and setting the position to the size ends the loop.
        for (std::size_t at = 0; at < c.flags.size();) {
            const std::size_t end = c.flags.find(' ', at);
            script += "set /Ufo UFOController." + c.flags.substr(at, end - at) + " true\n";
            at = end == std::string::npos ? c.flags.size() : end + 1;
        }
        const RunResult run = play(script + "seconds 1\ndump /Ufo\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(run.dump("/Ufo")["position"][1].get<double>(), c.y, 1e-3);
        EXPECT_NEAR(run.dump("/Ufo")["position"][2].get<double>(), c.z, 1e-3);
    }
    // With speed 0 no rounding can creep in, so the position is compared exactly.
    const RunResult still =
        play("set /Ufo UFOController.speed 0\ncall /Ufo UFOController.Up\nseconds 1\ndump /Ufo\n");
    ASSERT_EQ(still.exitCode, 0) << still.err;
    EXPECT_EQ(still.dump("/Ufo")["position"], json::parse("[0, 0, 0]"));
}

TEST(UfoBoundaries, WrapTheUfoAtEveryCrossingOfEachSide) {
    // At 50 units a second a crossing comes every 130 / 50 = 2.6 s sideways and every 70 / 50 = 1.4 s up or
    // down; the first comes once the UFO's edge (radius 1) meets the boundary's face, half a unit in.
    struct Case {
        const char* direction;
        int axis;
        // The step is the signed offset of one wrap, opposite to the flight. The time leaves room
        // for two wraps and no third: sideways they come at about 65.5 / 50 = 1.3 s and 3.9 s, the
        // next at 6.5 s; up or down at about 0.7 s and 2.1 s, the next at 3.5 s.
        double step, seconds;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"Right", 2, -130, 6, ""},
        {"Left", 2, 130, 6, ""},
        {"Up", 1, -70, 3, "UP CALLED"},
        {"Down", 1, 70, 3, "DOWN CALLED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        std::string script =
            "set /Ufo UFOController.speed 50\ncall /Ufo UFOController." + std::string(c.direction) + "\n";
        // Dumping every 0.1 s gives 60 positions sideways and 30 up or down, close enough together
        // for a wrap to stand out as a jump.
        for (int i = 0; i < int(c.seconds / 0.1); ++i)
            script += "seconds 0.1\ndump /Ufo\n";
        const RunResult run = play(script);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        int wraps = 0;
        const auto p = positions(run, "/Ufo");
        for (std::size_t i = 1; i < p.size(); ++i) {
            const double moved = p[i][c.axis].get<double>() - p[i - 1][c.axis].get<double>();
            // Plain flight covers 50 x 0.1 = 5 units between dumps, while the smallest wrap shows
            // as 70 - 5 = 65, so 30 separates the two.
            if (std::abs(moved) > 30) {
                ++wraps;
                // Flight and offset have opposite signs, so the 5 units shorten the jump: Right
                // gives -130 + 5 = -125 and Down 70 - 5 = 65.
                EXPECT_NEAR(moved, c.step + (c.step < 0 ? 5 : -5), 0.5)
                    << "the offset, less a frame's travel";
            }
        }
        EXPECT_EQ(wraps, 2);
        // An empty string marks the sideways cases, whose log is not checked.
        if (*c.line) {
            EXPECT_EQ(lines(run, c.line), 2);
        }
        for (const json& at : p) {
            EXPECT_LT(std::abs(at[2].get<double>()), 67);
            EXPECT_LT(std::abs(at[1].get<double>()), 37) << "it never leaves the play area";
        }
    }
}

// Stray meets Unmarked twice, once flying through it and once placed inside it. It must be stopped
// before it is placed, or its own flight would spoil the exact comparison with z = 20.
TEST(UfoBoundaries, LetOtherBodiesPassAndASidelessOneLeavesTheUfoWhereItIs) {
    const RunResult run =
        play("place /Visitor 0 0 67\nframes 3\ndump /Visitor\n"
             "call /Stray UFOController.Right\nseconds 2.5\ndump /Stray\n"
             "call /Stray UFOController.DisableAllMovements\nplace /Stray 60 0 20\nframes 3\n"
             "dump /Stray\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.dump("/Visitor")["position"], json::parse("[0, 0, 67]"));
    const auto stray = positions(run, "/Stray");
    ASSERT_EQ(stray.size(), 2u);
    EXPECT_NEAR(stray[0][2].get<double>(), 25, 0.5) << "moving right at 10 a second, it flew on through";
    EXPECT_EQ(stray[1], json::parse("[60, 0, 20]")) << "standing still, it stays";
    // The whole log is compared, so this also shows that Visitor's stay in the right boundary logs
    // nothing.
    EXPECT_EQ(run.logLines(),
              (std::vector<std::string>{"OnTriggerChangeUFOPosition on 'Unmarked' has no side "
                                        "set; the UFO stays where it is"}))
        << "said once, for two entries";
}

// Shell is put back above its pad after the first two seconds, so it can touch the ground a second
// time. The single blast and single cue therefore cover both the repeated touch and Dud on its
// deck.
TEST(UfoFire, LeavesOneBlastOnTheGroundWithItsCueHoweverOftenItTouchesAndNothingElsewhere) {
    const RunResult run = play("activate /Shell\nactivate /Dud\nseconds 2\nplace /Shell 200 3 0\nseconds 2\n"
                               "count /Blast\ndump /Blast\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.count("/Blast"), 1);
    EXPECT_EQ(run.clips("oneshot"), (std::vector<std::string>{"ufoWarp"}));
    EXPECT_NEAR(run.dump("/Blast")["rotation"][1].get<double>(), 45, 1e-3) << "the template's own rotation";
    EXPECT_NEAR(run.dump("/Blast")["position"][0].get<double>(), 200, 0.1) << "where the shell touched";
}

TEST(OnEnableUfoBool, MarksTheUfoAttackOnWhileItsObjectIsActive) {
    // No frames or seconds command separates the switch from the dump, so the mark has to change
    // with the activation itself.
    const RunResult run = play("dump /GameManager\ndeactivate /Ufo\ndump /GameManager\nactivate /Ufo\n"
                               "dump /GameManager\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<bool> marks;
    for (const auto& e : run.ofKind("dump"))
        for (const auto& c : e["components"])
            if (c["type"] == "GameManager") marks.push_back(c["fields"]["isUfoEnabled"]);
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true}));
}

} // namespace
