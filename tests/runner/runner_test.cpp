// Plays session scripts through the real sandbox-run binary and checks its output and exit codes.

#include "play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace runner_test;

// Relies on play()'s default arguments, which name the Demo scene.
TEST(SessionRunner, DemoSessionWritesJsonLines) {
    const RunResult run = play(slurp(std::string(SANDBOX_SOURCE_DIR) + "/data/sessions/demo.session"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_FALSE(run.events.empty());
    for (const auto& e : run.events) {
        EXPECT_TRUE(e.contains("frame") && e.contains("time") && e.contains("gameTime") && e.contains("kind"))
            << e;
    }
    EXPECT_EQ(run.events.front()["kind"], "scene");
    EXPECT_EQ(run.events.front()["name"], "Demo");
    EXPECT_EQ(ofKind(run, "audio").size(), 2u) << "two clicks on the drop button";
    const auto counts = ofKind(run, "count");
    ASSERT_EQ(counts.size(), 1u);
    // The session's one count finds two objects, matching the two clicks heard above.
    EXPECT_EQ(counts[0]["n"], 2);
}

// The world command reports the current frame without running one, so the differences show what
// each input costs: 3 frames to start, 3 + 1 = 4 after the click, 4 + 2 = 6 after the tap.
TEST(SessionRunner, ClickRunsOneFrameAndTapTwo) {
    const RunResult run = play("frames 3\nworld\nclick /Canvas/DropBox\nworld\ntap 10 10\nworld\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto worlds = ofKind(run, "world");
    ASSERT_EQ(worlds.size(), 3u);
    EXPECT_EQ(worlds[0]["frame"], 3);
    EXPECT_EQ(worlds[1]["frame"], 4);
    EXPECT_EQ(worlds[2]["frame"], 6);
    EXPECT_EQ(worlds[1]["selection"], "/Canvas/DropBox");
    EXPECT_TRUE(worlds[2]["selection"].is_null()) << "a tap on the scene clears the selection";
}

// The set writes 12.5 and the call then replaces it with 30, so a dump showing 30 proves that the
// operation ran, and ran after the set. One dump line with two paths gives two events, in the
// order of the paths.
TEST(SessionRunner, SetCallAndDumpGoThroughTheRegistry) {
    const RunResult run = play("set /Carousel Spinner.degreesPerSecond 12.5\n"
                               "call /Carousel Spinner.SetSpeed 30\n"
                               "call /Canvas SceneObject.SetActive false\n"
                               "dump /Carousel /Canvas\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dumps = ofKind(run, "dump");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["components"][0]["type"], "Spinner");
    EXPECT_EQ(dumps[0]["components"][0]["fields"]["degreesPerSecond"], 30.0);
    EXPECT_EQ(dumps[1]["active"], false);
}

TEST(SessionRunner, WorldNumbersAreTheFloatsInTheirShortestForm) {
    // The game's slow motion is the float 0.15; written as a double it would read 0.15000000596046448.
    const RunResult run = play("frames 1\nset /GameManager GameManager.normalTime true\n"
                               "call /GameManager GameManager.TimerIcon\nworld\n",
                               "--scene Gameplay");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto worlds = ofKind(run, "world");
    ASSERT_EQ(worlds.size(), 1u);
    // Compares as doubles, so a float merely widened to 0.15000000596046448 would not be equal.
    EXPECT_EQ(worlds[0]["timeScale"], 0.15);
    // Looks at the raw text as well; the comma after the number rules out further digits.
    EXPECT_NE(run.out.find("\"timeScale\":0.15,"), std::string::npos) << run.out;
}

TEST(SessionRunner, FramesLastWhatTheScriptSaysUnlessItCapsThem) {
    // Half-second frames advance game time by half a second each; a cap, as recordings of the desktop
    // carry, cuts them to it.
    const RunResult plain = play("dt 0.5\nframes 2\nworld\n");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_DOUBLE_EQ(ofKind(plain, "world")[0]["gameTime"].get<double>(), 1.0);
    const RunResult capped = play("maxdt 0.25\ndt 0.5\nframes 2\nworld\n");
    ASSERT_EQ(capped.exitCode, 0) << capped.err;
    // Two frames of 0.5 s, each cut to 0.25 s, give 0.5 s of game time, while the "time" key still
    // counts the full 2 x 0.5 = 1 s.
    EXPECT_DOUBLE_EQ(ofKind(capped, "world")[0]["gameTime"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(ofKind(capped, "world")[0]["time"].get<double>(), 1.0);
}

// Each frame asks for 60 x 100 = 6000 s of game time and gets 60 s, so two frames end at 120 s.
// The script itself is accepted: both numbers are within their commands' limits.
TEST(SessionRunner, AFrameRunsAtMostAMinuteOfGameTime) {
    // dt 60 at time scale 100 would be 300,000 physics steps in one frame: the rest of its time is dropped,
    // as the desktop drops a stall.
    const RunResult run = play("dt 60\ntimescale 100\nframes 2\nworld\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_DOUBLE_EQ(ofKind(run, "world")[0]["gameTime"].get<double>(), 120.0);
}

TEST(SessionRunner, AScriptMayStartWithAByteOrderMark) {
    // The mark is followed once by a comment and once directly by a command. The second literal is
    // split after the mark because a hex escape takes in all hex digits that follow, and the "f"
    // of "frames" is one.
    for (const char* script : {"\xEF\xBB\xBF# edited elsewhere\nframes 1\nworld\n", "\xEF\xBB\xBF"
                                                                                    "frames 1\nworld\n"}) {
        const RunResult run = play(script);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ofKind(run, "world").size(), 1u);
    }
}

// A quoted key can hold what a bare word cannot, such as a space or a line break.
TEST(SessionRunner, PrefsKeysMayBeJsonStrings) {
    const RunResult run = play("prefs \"a key\" 5\nprefs \"two\\nlines\" 6\nprefs\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The script carries a backslash and an "n", not a real line break, so the command stays on
    // one line; reading the key as JSON turns the pair into the line break expected here.
    EXPECT_EQ(ofKind(run, "prefs")[0]["values"], (nlohmann::json{{"a key", 5}, {"two\nlines", 6}}));
    // In order: a quote that is never closed, text touching the closing quote, and one argument
    // too many after a quoted and after a bare key.
    for (const char* bad : {"prefs \"open 5\n", "prefs \"a\"b 5\n", "prefs \"a\" 5 6\n", "prefs a 5 6\n"}) {
        const RunResult refused = play(bad);
        EXPECT_EQ(refused.exitCode, 2) << bad;
    }
}

// The first print holds just the key set before it, so a run without --prefs starts with no stored
// values. The second shows that a later set adds to the earlier ones.
TEST(SessionRunner, PrefsBeforeTheSceneAndPrinted) {
    const RunResult run = play("prefs MyLevel 5\nprefs\nframes 1\nprefs Sound 0\nprefs\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto prefs = ofKind(run, "prefs");
    ASSERT_EQ(prefs.size(), 2u);
    EXPECT_EQ(prefs[0]["values"], (nlohmann::json{{"MyLevel", 5}}));
    EXPECT_EQ(prefs[1]["values"], (nlohmann::json{{"MyLevel", 5}, {"Sound", 0}}));
}

TEST(SessionRunner, FaultyLinesExitTwoNamingTheLine) {
    struct Case {
        const char* script;
        const char* expected; // in the error line
    };
    const Case cases[] = {
        {"frames 1\nfly away\n", ":2: unknown command 'fly'"},
        {"frames x\n", ":1: frames takes a whole number"},
        {"frames 1\n\n# comment\ndump /Nope\n", ":4: '/Nope' resolves to nothing"},
        {"tap 1\n", ":1: wrong number of arguments"},
        {"call /Carousel Spinner.Fly\n", ":1: unknown operation"},
        {"call /Carousel Spinner.SetSpeed yes\n", ":1: Spinner.SetSpeed takes a float"},
        {"set /Carousel Spinner.degreesPerSecond \"fast\"\n", ":1: Spinner.degreesPerSecond"},
        {"set /Carousel Nope.x 1\n", ":1: unknown type 'Nope'"},
        {"set /Carousel Spinner.degreesPerSecond 1e39\n",
         ":1: Spinner.degreesPerSecond: degreesPerSecond: $: expected a number within the range of a float"},
        {"set /Carousel Spinner.degreesPerSecond [1,\n",
         ":1: Spinner.degreesPerSecond: line 1, column 4: malformed"},
        {"set /Carousel Spinner.nope 1\n", ":1: unknown field 'Spinner.nope'"},
        {"set /Spawner BoxSpawner.spawned 3\n", ":1: 'BoxSpawner.spawned' is private state"},
        {"load ../etc\n", ":1: not a scene name"},
        {"maxdt 0\n", ":1: maxdt takes a positive number of seconds"},
        // A command of words: each word is a command of its own, and a wrong one is named as such.
        {"ads\n", ":1: wrong number of arguments for 'ads'"},
        {"ads shut\n", ":1: ads takes fill, nofill, latency S, failshow, close or skip"},
        {"ads close now\n", ":1: ads takes fill, nofill, latency S, failshow, close or skip"},
        {"ads latency\n", ":1: ads latency takes seconds"},
        {"ads latency -1\n", ":1: ads latency takes seconds"},
        {"ads latency 1 2 3\n", ":1: wrong number of arguments for 'ads'"},
    };
    for (const Case& c : cases) {
        const RunResult run = play(c.script);
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.script << " -> " << run.err;
        // Counting line breaks catches a second message or a trace after the expected one, which
        // the search above would miss.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one error line: " << run.err;
    }
}

// The script is valid and the fault is in the option, so the code is 1, not the 2 of a faulty
// line.
TEST(SessionRunner, UnknownSceneExitsOne) {
    const RunResult run = play("frames 1\n", "--scene Nowhere");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no scene \"Nowhere\""), std::string::npos) << run.err;
}

} // namespace
