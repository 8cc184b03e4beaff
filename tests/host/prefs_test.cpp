/*
 * Exercises a store of integer values kept in a JSON file, mostly through real files in a scratch
 * folder. The usual path is to put a file or an obstacle in place, construct a Preferences on it
 * with a Log, change values, and then open another instance on the same path to see what reached
 * the disk. The log is the second thing observed: tests count its lines, so the point at which it
 * is cleared or an instance is destroyed matters. Two tests fork, one to check the lock between
 * processes and one to kill a writer at random moments.
 */
#include "host/prefs/preferences.h"
#include "scoped_env.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace host {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file, because the
// failed stream has nothing to copy.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what was there. The parent folder must exist, since a stream creates no directories;
// closing on return flushes the text before anyone opens the file.
void writeFile(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

using test_support::ScopedEnv;

// The fixture is constructed anew for each test. SetUp only works out the path of prefs.json and
// does not create it, so a test that writes nothing there starts with no file.
class PreferencesTest : public testing::Test {
  protected:
    void SetUp() override {
        scratch_.emplace("prefs-test");
        dir_ = scratch_->path();
        file_ = dir_ / "prefs.json";
    }

    std::optional<test_support::ScratchFolder> scratch_;
    fs::path dir_;
    fs::path file_;
    Log log_;
};

TEST_F(PreferencesTest, ValuesSurviveIntoAnotherInstance) {
    // The length is given because a plain C string would end at the NUL and leave just "nul". The
    // ten characters are 3 + 1 + 6.
    const std::string nul("nul\0inside", 10);
    // None of the three folders exists yet, so the first write has to create them.
    const fs::path file = dir_ / "created" / "on" / "demand" / "prefs.json";
    Preferences writer(file, log_);
    EXPECT_EQ(writer.getInt("volume"), 0);
    // A fallback passed to getInt is returned but not stored, which is why hasKey is still false
    // afterwards.
    EXPECT_EQ(writer.getInt("volume", 7), 7);
    EXPECT_FALSE(writer.hasKey("volume"));

    writer.setInt("volume", 80);
    writer.setInt("min", INT_MIN);
    writer.setInt("max", INT_MAX);
    writer.setInt("", -1);
    writer.setInt("with \"quotes\",\nand newline", 3);
    writer.setInt("ünïcödé", 4);
    writer.setInt(nul, 5);
    writer.setInt("doomed", 6);
    writer.deleteKey("doomed");
    writer.deleteKey("never there");

    // Written through at once: a second instance sees everything while the first is still alive.
    EXPECT_TRUE(log_.lines().empty());
    const Preferences reader(file, log_);
    EXPECT_EQ(reader.values(), writer.values());
    // Seven keys remain: volume, min, max, the empty key, the quoted one, the accented one and the
    // one with a NUL. "doomed" was set and deleted again.
    EXPECT_EQ(reader.values().size(), 7u);
    EXPECT_EQ(reader.getInt("min"), INT_MIN);
    EXPECT_EQ(reader.getInt("max"), INT_MAX);
    EXPECT_EQ(reader.getInt(nul), 5);
    EXPECT_TRUE(reader.hasKey(""));
    EXPECT_FALSE(reader.hasKey("doomed"));
    EXPECT_EQ(reader.file(), file);

    // Parsed without Preferences, so that a writer and reader sharing the same mistake could not
    // hide it.
    const auto onDisk = nlohmann::json::parse(readFile(file));
    ASSERT_TRUE(onDisk.is_object());
    EXPECT_EQ(onDisk.at("volume"), 80);
}

TEST_F(PreferencesTest, KeyThatIsNotUtf8IsRefusedWithoutSpoilingLaterWrites) {
    Preferences prefs(file_, log_);
    // The byte 0xff occurs in no UTF-8 text, and JSON strings must be UTF-8. The key has to be
    // turned away before it enters the map, or it would be part of each later save.
    prefs.setInt("bad\xff", 1);
    EXPECT_FALSE(prefs.hasKey("bad\xff"));
    EXPECT_EQ(log_.lines().size(), 1u);
    prefs.setInt("good", 2);
    EXPECT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(Preferences(file_, log_).getInt("good"), 2);
}

struct DamagedCase {
    const char* name;
    std::string text;
};

TEST_F(PreferencesTest, UnreadableFileIsKeptAsideBesideEarlierOnesAndTheStoreStartsEmpty) {
    // Covers text that is no JSON, no text at all, valid JSON whose top level is not an object,
    // and an object cut off in the middle of a key.
    const std::vector<DamagedCase> cases = {
        {"garbage", "this is not json"},
        {"empty", ""},
        {"array", "[1, 2, 3]"},
        {"truncated", R"({"a": 1, "b)"},
    };
    fs::path first = file_;
    first += ".damaged";
    writeFile(first, "an older damaged file");
    int n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        writeFile(file_, c.text);
        fs::path aside = file_;
        // The plain ".damaged" name is already taken, so numbering starts at 2: garbage goes to
        // ".damaged.2", empty to ".damaged.3", and so on up to ".damaged.5".
        aside += ".damaged." + std::to_string(++n);
        {
            Preferences prefs(file_, log_);
            EXPECT_TRUE(prefs.values().empty());
            ASSERT_EQ(log_.lines().size(), 1u);
            EXPECT_NE(log_.lines()[0].find("damaged"), std::string::npos) << log_.lines()[0];
            EXPECT_NE(log_.lines()[0].find(aside.string()), std::string::npos) << log_.lines()[0];
            // The bad file is moved, not copied, which leaves the path free for the write below.
            EXPECT_FALSE(fs::exists(file_));
            EXPECT_EQ(readFile(aside), c.text);
            EXPECT_EQ(readFile(first), "an older damaged file") << "an earlier kept copy is never replaced";
            prefs.setInt("fresh", 9);
        }
        // The block has ended, so the first instance no longer holds the file. The reload finds a
        // sound file and must add no line to the one already logged.
        EXPECT_EQ(Preferences(file_, log_).values(), (std::map<std::string, int, std::less<>>{{"fresh", 9}}));
        EXPECT_EQ(log_.lines().size(), 1u);
    }
}

TEST_F(PreferencesTest, ValuesThatAreNotIntegersAreDroppedAndEveryOtherKept) {
    struct Case {
        const char* value;
        // Empty means that the entry is dropped and reported; otherwise it is the integer the text
        // must load as.
        std::optional<int> kept;
    };
    // What counts is the number, not its spelling: 3.0 and 1e3 are whole and fit an int, 1.5 is
    // not whole. 2147483648 and -2147483649 lie one step outside the int range.
    // 18446744073709551621 is 2^64 + 5, so a conversion that wrapped would yield a believable 5.
    const std::vector<Case> cases = {
        {"3.0", 3},
        {"1e3", 1000},
        {"-0.0", 0},
        {"-2147483648.0", INT_MIN},
        {"\"3\"", {}},
        {"null", {}},
        {"true", {}},
        {"1.5", {}},
        {"[1]", {}},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"1e10", {}},
        {"18446744073709551621", {}},
        {"1e400", {}}, // beyond a double: the parser alone would refuse the whole file
        {"-1e400", {}},
        {"1e-400", {}}, // not zero, though a double cannot tell it from zero
        {"\"1e400\"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        log_.clear();
        // Clears the previous case's leftovers. A ".damaged" file still there would push this
        // case's copy to a numbered name and break the check on the plain one.
        for (const auto& entry : fs::directory_iterator(dir_))
            fs::remove(entry.path());
        // The odd entry stands between two sound ones, so losing whatever comes before or after it
        // would show.
        const std::string text = std::string(R"({"Coins": 500, "odd": )") + c.value + R"(, "level": 7})";
        writeFile(file_, text);
        {
            const Preferences prefs(file_, log_);
            std::map<std::string, int, std::less<>> expected{{"Coins", 500}, {"level", 7}};
            if (c.kept) expected["odd"] = *c.kept;
            EXPECT_EQ(prefs.values(), expected);
            fs::path aside = file_;
            aside += ".damaged";
            if (c.kept) {
                EXPECT_TRUE(log_.lines().empty());
                EXPECT_FALSE(fs::exists(aside));
                // Nothing was dropped, so there is no copy and no rewritten file to check; the
                // rest applies to dropped values only.
                continue;
            }
            ASSERT_EQ(log_.lines().size(), 1u);
            EXPECT_NE(log_.lines()[0].find("\"odd\""), std::string::npos) << log_.lines()[0];
            EXPECT_NE(log_.lines()[0].find(aside.string()), std::string::npos) << log_.lines()[0];
            EXPECT_EQ(readFile(aside), text) << "the file as it was is kept";
        }
        // Opened after the first instance is gone. A second report here would mean that the file
        // still held the odd entry.
        const Preferences again(file_, log_);
        EXPECT_EQ(again.values(), (std::map<std::string, int, std::less<>>{{"Coins", 500}, {"level", 7}}));
        EXPECT_EQ(log_.lines().size(), 1u) << "what was kept is written back, sound";
    }
}

TEST_F(PreferencesTest, SecondInstanceOnAFileSaysSoAndKeepsItsChangesInMemory) {
    // The log is not cleared in this test, so the counts add up: 1 after the second instance,
    // still 1 after reopening, and 2 once the parent process has met the child's lock.
    const auto inUseLines = [this] {
        return std::count_if(log_.lines().begin(), log_.lines().end(),
                             [](const std::string& l) { return l.find("in use") != std::string::npos; });
    };
    {
        Preferences first(file_, log_);
        first.setInt("Coins", 500);
        {
            Preferences second(file_, log_);
            EXPECT_EQ(inUseLines(), 1);
            EXPECT_EQ(second.getInt("Coins"), 500) << "it reads what is there";
            second.setInt("Coins", 1);
            second.setInt("theirs", 2);
            EXPECT_EQ(second.getInt("theirs"), 2);
            // The owner goes on saving while the other instance is open. The file ends with Coins
            // 500 and level 3, without the other's Coins 1 or "theirs".
            first.setInt("level", 3);
        }
        EXPECT_EQ(inUseLines(), 1);
    }
    EXPECT_EQ(Preferences(file_, log_).values(),
              (std::map<std::string, int, std::less<>>{{"Coins", 500}, {"level", 3}}));
    EXPECT_EQ(inUseLines(), 1) << "the lock goes with its owner";

    // The same across processes: a child holds the file while the parent opens it.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log log;
        Preferences held(file_, log);
        char byte = 'r';
        // _exit ends the child without running destructors or exit handlers, so it neither tears
        // down the copied fixture nor carries on with the test run. The lock goes with the
        // process.
        if (write(ready[1], &byte, 1) != 1 || read(done[0], &byte, 1) != 1) _exit(1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    {
        Preferences parent(file_, log_);
        // Must not reach the disk, because the child is the owner. The last check still finds 500.
        parent.setInt("Coins", 0);
    }
    EXPECT_EQ(inUseLines(), 2);
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    int status = 0;
    // Waits until the child is gone, so that the final instance opens a file nobody holds.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);
    EXPECT_EQ(Preferences(file_, log_).getInt("Coins"), 500);
}

TEST_F(PreferencesTest, WriteFailureIsLoggedAndTheValueKept) {
    // A regular file where a directory should be: fails for root too, unlike permission bits.
    const fs::path blocker = dir_ / "blocker";
    writeFile(blocker, "");
    const fs::path file = blocker / "sandbox" / "prefs.json";

    Preferences prefs(file, log_);
    prefs.setInt("level", 12);
    EXPECT_EQ(prefs.getInt("level"), 12);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].find(file.string()), std::string::npos) << log_.lines()[0];
    for (int i = 0; i < 60; ++i) // a slider dragged over a full disk
        prefs.setInt("volume", i);
    EXPECT_EQ(log_.lines().size(), 1u) << "one line for the whole run of failures";

    // Setting the same value again must retry rather than assume it is already saved.
    fs::remove(blocker);
    // The value equals the one in memory, yet it must cause a write. That write saves the whole
    // map, so "volume" arrives too, with 59 from the last turn of the loop.
    prefs.setInt("level", 12);
    EXPECT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(Preferences(file, log_).getInt("volume"), 59);

    // A later failure is a new run of them, with a line of its own.
    fs::remove_all(blocker);
    writeFile(blocker, "");
    prefs.setInt("level", 13);
    prefs.setInt("level", 14);
    // One line from the first run of failures plus one for this run, although two writes failed in
    // it. The success in between is what separates the runs.
    EXPECT_EQ(log_.lines().size(), 2u);
}

TEST_F(PreferencesTest, WhatIsNotARegularFileIsNeitherReadNorMovedNorReplaced) {
    const fs::path fifo = dir_ / "fifo", folder = dir_ / "folder", device = dir_ / "null";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(folder);
    std::vector<fs::path> paths = {fifo, folder};
    // A device node of our own (like /dev/null) where the system lets us make one.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) paths.push_back(device);
    for (const fs::path& path : paths) {
        SCOPED_TRACE(path.filename().string());
        // symlink_status looks at the entry itself, so the comparison below shows whether
        // something else has taken its place.
        const auto type = fs::symlink_status(path).type();
        ASSERT_TRUE(Preferences::unusable(path));
        log_.clear();
        Preferences prefs(path, log_); // a FIFO would block a reader that opened it plainly
        prefs.setInt("level", 3);
        EXPECT_EQ(prefs.getInt("level"), 3) << "kept in memory";
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_NE(log_.lines()[0].find("not"), std::string::npos) << log_.lines()[0];
        EXPECT_EQ(fs::symlink_status(path).type(), type);
        fs::path aside = path;
        aside += ".damaged";
        EXPECT_FALSE(fs::exists(aside));
    }
    // Only the entries made above may exist, which also rules out a lock file beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), long(paths.size()))
        << "no temporary file left behind";
}

TEST_F(PreferencesTest, SymbolicLinkIsWrittenThroughAndStaysALink) {
    const fs::path target = dir_ / "real" / "prefs.json", link = dir_ / "link.json";
    fs::create_directories(target.parent_path());
    for (const bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a file");
        // Removing a path that does not exist is no error, so the first pass needs no special
        // case. The "real" folder stays, and only the file in it is missing for the dangling link.
        fs::remove(target);
        fs::remove(link);
        if (!dangling) writeFile(target, R"({"kept": 1})");
        fs::create_symlink(fs::path("real") / "prefs.json", link); // relative to the link's folder
        EXPECT_FALSE(Preferences::unusable(link));
        {
            Preferences prefs(link, log_);
            EXPECT_EQ(prefs.getInt("kept"), dangling ? 0 : 1);
            prefs.setInt("level", 4);
            // file() gives the resolved target, not the link. A save that replaced the link itself
            // would leave the target unwritten.
            EXPECT_EQ(prefs.file(), target);
        }
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(nlohmann::json::parse(readFile(target))["level"], 4);
        // The streamed text is evaluated only when the expectation fails, so front() is not
        // reached on an empty log.
        EXPECT_TRUE(log_.lines().empty()) << log_.lines().front();
    }
    const fs::path toFifo = dir_ / "to-fifo";
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    fs::create_symlink("fifo", toFifo);
    EXPECT_TRUE(Preferences::unusable(toFifo));
}

TEST(PreferencesDefaultPath, FollowsXdgDataHomeElseHome) {
    const ScopedEnv home("HOME", "/home/tester");
    {
        const ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(Preferences::defaultPath(), fs::path("/data/xdg/sandbox/prefs.json"));
    }
    // A null pointer stands for an unset variable. Unset, empty and relative values must all fall
    // back to the folder under HOME.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        SCOPED_TRACE(ignored ? ignored : "(unset)");
        const ScopedEnv xdg("XDG_DATA_HOME", ignored);
        EXPECT_EQ(Preferences::defaultPath(), fs::path("/home/tester/.local/share/sandbox/prefs.json"));
    }
}

// Writes ever larger values to one key until killed. Even rounds use one instance, odd rounds a fresh
// instance per write. Never returns.
[[noreturn]] void runWriter(const fs::path& file, int readyFd, bool freshEachWrite) {
    try {
        // Asks the kernel to kill this process when its parent dies; otherwise the endless loop
        // would outlive an aborted test run.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        Log log;
        std::optional<Preferences> prefs(std::in_place, file, log);
        // Continues from the saved value, so the counter only grows across rounds and the parent
        // can spot a step back.
        int value = prefs->getInt("counter");
        const char ready = 'r';
        if (write(readyFd, &ready, 1) != 1) _exit(2);
        for (;;) {
            // emplace destroys the old instance before it builds the new one, so the lock is free
            // when it is taken again.
            if (freshEachWrite) prefs.emplace(file, log);
            prefs->setInt("counter", ++value);
            if (!log.lines().empty()) _exit(3);
        }
    } catch (...) {
        // An exception must not leave the child, or it would return into the test framework as a
        // second copy of the run. The exit codes differ by cause: 2 for the pipe, 3 for a logged
        // line, 4 for an exception.
        _exit(4);
    }
}

TEST_F(PreferencesTest, KilledWriterNeverLeavesATornFile) {
    unsigned seed = std::random_device{}();
    if (const char* fixed = std::getenv("SANDBOX_CRASH_SEED"))
        seed = static_cast<unsigned>(std::stoul(fixed));
    std::cout << "crash test seed " << seed << " (set SANDBOX_CRASH_SEED to repeat)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sleepMicros(0, 3000);

    // The temporary dies at the end of the statement, which frees the file for the first child.
    Preferences(file_, log_).setInt("counter", 1);
    fs::path damaged = file_;
    damaged += ".damaged";

    int last = 1;
    int advanced = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            runWriter(file_, ready[1], round % 2 == 1);
        }
        // With the parent's copy of the write end closed, a child that dies early makes the read
        // return 0 instead of blocking forever.
        close(ready[1]);
        char byte = 0;
        const bool started = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(sleepMicros(random)));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping comes before the check of "started", so a failed round leaves no process behind,
        // and the writer is surely gone before the file is opened again.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited by itself with " << WEXITSTATUS(status);

        Log log;
        const Preferences prefs(file_, log);
        ASSERT_TRUE(log.lines().empty()) << log.lines()[0];
        ASSERT_FALSE(fs::exists(damaged));
        ASSERT_EQ(prefs.values().size(), 1u);
        const int value = prefs.getInt("counter");
        // Equal is allowed, because the child may be killed before its first write is complete. A
        // smaller value would mean that a finished save was lost.
        ASSERT_GE(value, last);
        if (value > last) ++advanced;
        last = value;
    }
    std::cout << "rounds in which the value advanced: " << advanced << ", last value " << last << std::endl;
    // Each load clears the temporaries of writers that died mid-write; the lock file stays.
    fs::path lockFile = file_;
    lockFile += ".lock";
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_TRUE(entry.path() == file_ || entry.path() == lockFile) << entry.path();
}

} // namespace
} // namespace host
