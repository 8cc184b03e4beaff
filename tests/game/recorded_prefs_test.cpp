// A recording of the desktop starts with the stored preferences; a key may hold anything a preferences
// file holds, and the replay must store exactly those keys, nothing more and nothing else.

#include "app/session_recorder.h"
#include "session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using game_test::RunResult;
using game_test::Session;

namespace {

TEST(RecordedPrefs, KeysThatAreNotOneWordReplayAsThemselves) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("recorded-prefs-" + std::to_string(::getpid()) + ".txt");
    // The scene's name goes into the header's comment: one with a newline stays there too.
    app::SessionRecorder::Start start{"Gameplay\nclick /Canvas/MainMenu/Quit", 1280, 720, {}, 1.0 / 3};
    start.prefs = {{"Coins", 500},         {"with space", 1}, {"ends\nclick /Canvas/MainMenu/Quit", 2},
                   {"\"quoted\"", 3},      {"#hash", 4},      {"", 5},
                   {"tab\tand ünïcödé", 6}};
    {
        app::SessionRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(file, start, error)) << error;
        recorder.frame(1.0 / 60);
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove(file);

    Session s(Session::ProjectData{});
    const RunResult run = s.play(text.str() + "prefs\n");
    ASSERT_EQ(run.exitCode, 0) << run.err << "\n" << text.str();
    const auto printed = run.ofKind("prefs");
    ASSERT_FALSE(printed.empty());
    nlohmann::json expected = nlohmann::json::object();
    for (const auto& [key, value] : start.prefs)
        expected[key] = value;
    EXPECT_EQ(printed.back()["values"], expected);
    EXPECT_TRUE(run.ofKind("quit").empty()) << "no line of a key ran as a command";
}

} // namespace
