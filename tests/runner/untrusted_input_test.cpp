// What the runner does with input that it must survive: any bytes in a script or a folder name, hostile
// numbers, odd files where it expects a preferences file or a build list, and an unusable environment.

#include "play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace runner_test;

const std::string kBadByte = "\xff";

TEST(UntrustedInput, BytesThatAreNotUtf8StayValidJson) {
    // A data folder whose name and one of whose scenes' names are not UTF-8, and a preferences file in
    // such a folder, damaged so that its path is logged.
    const auto data = scratch() / ("data" + kBadByte);
    std::filesystem::create_directories(data / "scenes");
    const auto demo = std::filesystem::path(SANDBOX_SOURCE_DIR) / "data" / "scenes" / "Demo.scene.json";
    std::filesystem::copy_file(demo, data / "scenes" / "Demo.scene.json");
    std::filesystem::copy_file(demo, data / "scenes" / (kBadByte + ".scene.json"));
    std::ofstream(data / "scenes" / "build.json") << R"({"scenes": ["Demo"]})";
    const auto prefsFolder = scratch() / ("prefs" + kBadByte);
    std::filesystem::create_directories(prefsFolder);
    std::ofstream(prefsFolder / "prefs.json") << "not JSON";
    struct Case {
        const char* what;
        std::string script;
        std::string args;
        std::string shows; // in the output, with the byte replaced
    };
    const std::string replaced = "\xef\xbf\xbd";
    const Case cases[] = {
        {"an object path", "count /" + kBadByte + "\n", "", "\"path\":\"/" + replaced + "\""},
        {"a scene name given to a load", "load " + kBadByte + "\n", "", "\"name\":\"" + replaced + "\""},
        {"a folder name", "frames 1\n", "--prefs '" + (prefsFolder / "prefs.json").string() + "'",
         "prefs" + replaced + "/prefs.json is damaged"},
    };
    for (const Case& c : cases) {
        const RunResult run = play(c.script, c.args, data);
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << c.what << ": " << run.out;
    }
    std::filesystem::remove_all(data);
    std::filesystem::remove_all(prefsFolder);
}

TEST(UntrustedInput, UnusableTemporaryFolderFailsInOneLine) {
    const auto dir = scratch() / "tmpdir";
    std::filesystem::create_directories(dir);
    const auto file = dir / "a-file";
    std::ofstream(file) << "x";
    // Run from a folder of its own, so that a preferences file left in the working directory shows.
    const std::string cd = "cd '" + dir.string() + "' && ";
    for (const std::string& tmpdir : {std::string("/nonexistent"), file.string(), std::string("/proc")}) {
        const RunResult run = play("frames 1\n", "--scene Demo", {}, cd + "TMPDIR='" + tmpdir + "'");
        EXPECT_EQ(run.exitCode, 1) << tmpdir << ": " << run.err;
        EXPECT_TRUE(run.events.empty()) << tmpdir << ": " << run.out;
        EXPECT_NE(run.err.find("name a file with --prefs"), std::string::npos) << tmpdir << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json")) << tmpdir;
    }
    std::filesystem::remove_all(dir);
}

TEST(UntrustedInput, NumbersOutOfRangeAreLineFaults) {
    struct Case {
        const char* script;
        const char* args;
        const char* expected; // in the one error line
    };
    const Case cases[] = {
        {"clock +1e400\n", "", ":1: clock takes +SECONDS"},
        {"clock +1e300\n", "", ":1: clock takes +SECONDS, at most"},
        {"seconds 2e17\n", "", ":1: seconds 2e17 would run the script past 100000000 frames"},
        {"seconds 1e17\n", "", ":1: seconds 1e17 would run"},
        {"frames 1\nframes 99999999\nframes 1\n", "", ":3: frames 1 would run the script past"},
        {"tap 1 2\nseconds 1666666.65\n", "", ":2: seconds 1666666.65 would run"},
        {"dt 60\nseconds 6000000060\n", "", ":2: seconds 6000000060 would run"},
        {"dt 1e308\nframes 2\n", "", ":1: dt takes a positive number of seconds, at most 60"},
        {"dt nan\n", "", ":1: dt takes"},
        {"dt inf\n", "", ":1: dt takes"},
        {"tap 1e39 10\n", "", ":1: tap takes two pixel coordinates"},
        {"place /Carousel 0 1e39 0\n", "", ":1: place takes a path and three numbers"},
        {"timescale 1e39\n", "", ":1: timescale takes a number from 0 to 100"},
        {"timescale 101\n", "", ":1: timescale takes a number from 0 to 100"},
        {"maxdt 0\n", "", ":1: maxdt takes a positive number of seconds, at most 60"},
        {"prefs Key 2147483648\n", "", ":1: a preference value is a 32-bit integer"},
    };
    for (const Case& c : cases) {
        const RunResult run = play(c.script, std::string("--scene Demo ") + c.args);
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.script << " -> " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one error line: " << run.err;
        EXPECT_TRUE(run.events.empty()) << "checked before the first line runs: " << c.script;
    }
    // A call's arguments are read when the operation's parameters are known, as its line runs.
    const RunResult call = play("call /Carousel Spinner.SetSpeed 1e39\n");
    EXPECT_EQ(call.exitCode, 2);
    EXPECT_NE(call.err.find(":1: '1e39' is beyond the range of a float"), std::string::npos) << call.err;
    const char* options[] = {"--dt 1e308", "--dt inf", "--dt 0", "--screen 99999999999x10", "--screen 10x-1"};
    for (const char* o : options) {
        const RunResult run = play("frames 1\n", std::string("--scene Demo ") + o);
        EXPECT_EQ(run.exitCode, 2) << o << ": " << run.err;
    }
}

TEST(UntrustedInput, TinyAndLargestNumbersWithinRangeRun) {
    // A subnormal clock step passes the line check and must run as well, and the time keys stay numbers.
    const RunResult run = play("clock +1e-320\ndt 60\nframes 3\nclock +1e10\nworld\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto worlds = ofKind(run, "world");
    ASSERT_EQ(worlds.size(), 1u);
    EXPECT_EQ(worlds[0]["time"], 180.0);
}

TEST(UntrustedInput, PreferencesThatAreNotARegularFileAreRefused) {
    const auto dir = scratch() / "prefs";
    std::filesystem::create_directories(dir);
    const auto fifo = dir / "fifo", folder = dir / "folder", link = dir / "link";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(folder);
    std::filesystem::create_symlink(fifo, link);
    for (const auto& path : {fifo, folder, link}) {
        const auto type = std::filesystem::symlink_status(path).type();
        const RunResult run =
            play("prefs level 1\nframes 1\n", "--scene Demo --prefs '" + path.string() + "'");
        EXPECT_EQ(run.exitCode, 1) << path << ": " << run.err;
        EXPECT_NE(run.err.find("--prefs"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), type) << path;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              3)
        << "nothing moved aside or written";
    std::filesystem::remove_all(dir);
}

TEST(UntrustedInput, BuildListThatIsNotARegularFileIsRefused) {
    const auto data = scratch() / "fifo-data";
    std::filesystem::create_directories(data / "scenes");
    ASSERT_EQ(::mkfifo((data / "scenes" / "build.json").c_str(), 0644), 0);
    // A FIFO that nobody writes blocks a reader: the run is stopped after 20 s should it read one.
    const RunResult run = play("frames 1\n", "", data, "timeout 20");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("build.json: $: not a regular file"), std::string::npos) << run.err;
    std::filesystem::remove_all(data);
}

TEST(UntrustedInput, SessionThatIsNotARegularFileIsRefused) {
    // A folder once read as an empty script: the run loaded the first scene and passed.
    const auto dir = scratch() / "sessions";
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    for (const char* name : {"folder", "fifo", "zero", "missing"}) {
        const auto err = dir / "err.txt";
        const std::string command = "timeout 20 " + std::string(SANDBOX_RUN) + " --data '" +
                                    SANDBOX_SOURCE_DIR + "/data' --session '" + (dir / name).string() +
                                    "' >/dev/null 2>" + err.string();
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << name;
        EXPECT_EQ(WEXITSTATUS(status), 2) << name;
        const std::string message = slurp(err);
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find(std::string(name) == "missing" ? "not found" : "not a regular file"),
                  std::string::npos)
            << message;
    }
    std::filesystem::remove_all(dir);
}

TEST(UntrustedInput, PrefsPrintsFortyThousandKeys) {
    // Printing them once looked every key up among those before it: 40,000 keys took seconds.
    const auto file = scratch() / "many-prefs.json";
    nlohmann::json values = nlohmann::json::object();
    for (int i = 0; i < 40000; ++i)
        values["key" + std::to_string(100000 + i)] = i;
    std::ofstream(file) << values.dump();
    const RunResult run = play("prefs\n", "--scene Demo --prefs '" + file.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto prefs = ofKind(run, "prefs");
    ASSERT_EQ(prefs.size(), 1u);
    EXPECT_EQ(prefs[0]["values"], values);
    std::filesystem::remove(file);
}

} // namespace
