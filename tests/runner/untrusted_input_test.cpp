// What the runner does with input that it must survive: any bytes in a script or a folder name, hostile
// numbers, odd files where it expects a preferences file or a build list, and an unusable environment.

#include "play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using namespace runner_test;

const std::string kBadByte = "\xff";

TEST(UntrustedInput, BytesThatAreNotUtf8StayValidJson) {
    const auto folder = scratch() / ("data" + kBadByte);
    std::filesystem::remove(folder);
    std::filesystem::create_directory_symlink(std::filesystem::path(SANDBOX_SOURCE_DIR) / "data", folder);
    struct Case {
        const char* what;
        std::string script;
        std::string args;
        std::filesystem::path data;
        std::string shows; // in the output, with the byte replaced
    };
    const Case cases[] = {
        {"an object path", "count /" + kBadByte + "\n", "--scene Demo", {}, "\"path\":\"/\xef\xbf\xbd\""},
        {"a scene name given to a load",
         "call /Scenes SceneSwitch.LoadScene " + kBadByte + "\nframes 1\n",
         "--scene Start",
         {},
         "no scene \\\"\xef\xbf\xbd\\\""},
        {"a folder name", "call /Scenes SceneSwitch.LoadScene Nowhere\nframes 1\n", "--scene Start", folder,
         "data\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        const RunResult run = play(c.script, c.args, c.data);
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << c.what << ": " << run.out;
    }
    std::filesystem::remove(folder);
}

} // namespace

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
