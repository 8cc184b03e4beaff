// The runner's commentary: a round of play told for people, with a summary at the end, and the event stream
// left as it is.

#include "play.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace runner_test;

// Builds its own command instead of going through play(), because play() fails the test on a line
// that is not a JSON object and the commentary is prose. Standard error is not redirected, so the
// runner's complaints show in the test's own output. The folder is reused: each call overwrites
// the session and the output of the one before.
std::vector<std::string> commentaryOf(const std::string& script) {
    const auto dir = scratch() / "commentary";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "session.txt") << script;
    const std::string command = std::string(SANDBOX_RUN) + " --data " + SANDBOX_SOURCE_DIR +
                                "/data --session " + (dir / "session.txt").string() + " --commentary >" +
                                (dir / "out.txt").string();
    // A failed run is recorded but does not stop the helper, so the caller still gets the lines
    // that were written.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> lines;
    std::istringstream in(slurp(dir / "out.txt"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(Commentary, TellsTheAttacksWhatBrokeAndSumsUpWithoutTheGamesLogLines) {
    const auto lines =
        commentaryOf(slurp(std::string(SANDBOX_SOURCE_DIR) + "/data/sessions/gameplay.session"));
    // Has to stop the test here: back() below needs at least one line.
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(has(lines, "the Gameplay scene"));
    EXPECT_TRUE(has(lines, "gravity: upward"));
    EXPECT_TRUE(has(lines, "armed the rocket"));
    EXPECT_TRUE(has(lines, "broke GuardDesk into ")) << "the rocket's target";
    // rfind with start 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(lines.back().rfind("summary: ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find("armed the rocket; broke 1 structure (GuardDesk) into "), std::string::npos)
        << lines.back();
    for (const std::string& line : lines) {
        EXPECT_NE(line.front(), '{') << "no raw events: " << line;
        EXPECT_EQ(line.find("AgeValueCheck"), std::string::npos) << "no game log lines: " << line;
    }
}

// Plays the same session as the test above, but without --commentary. The empty argument string
// replaces play()'s default of "--scene Demo".
TEST(Commentary, TheEventStreamStaysAsItIs) {
    const std::string script = slurp(std::string(SANDBOX_SOURCE_DIR) + "/data/sessions/gameplay.session");
    const RunResult run = play(script, "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int ageChecks = 0;
    for (const auto& e : ofKind(run, "log"))
        if (e["text"].get<std::string>().rfind("AgeValueCheck", 0) == 0) ++ageChecks;
    EXPECT_EQ(ageChecks, 2) << "the game's own log lines are events as before";
}

} // namespace
