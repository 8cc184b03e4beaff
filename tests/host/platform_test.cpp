/*
 * Exercises a log, a web page opener, a clock, quit and sleep handling, and a block allocator
 * through their public calls. Each test builds its own objects, so no state passes between them
 * except the process environment, which small scope guards change, and the block pool, which is
 * reached through free functions. The opener takes a log by reference and reports refusals and
 * failures there, so its tests read the log as well as the return value. Launches go to a lambda
 * or to a script put first on PATH.
 */
#include "host/platform/block_pool.h"
#include "host/platform/platform.h"
#include "scoped_env.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace host {
namespace {

namespace fs = std::filesystem;

using test_support::ScopedEnv;

// Runs the enclosing scope in a given time zone.
class ScopedTimeZone {
  public:
    // The C library keeps the zone it last read, so tzset has to follow the change to TZ.
    explicit ScopedTimeZone(const char* zone) : env_(std::in_place, "TZ", zone) { tzset(); }
    ~ScopedTimeZone() {
        // Members are destroyed after the destructor body, so without this reset tzset would still
        // read the zone being left.
        env_.reset();
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<ScopedEnv> env_;
};

TEST(Log, SinksGetEveryLineInOrderUntilRemoved) {
    Log log;
    std::vector<std::string> seen;
    const int first = log.addSink([&](std::string_view line) { seen.push_back("1:" + std::string(line)); });
    const int second = log.addSink([&](std::string_view line) { seen.push_back("2:" + std::string(line)); });
    EXPECT_NE(first, second);

    // Each CR and each LF becomes one space, so "\r\n" leaves two and the text stays a single
    // line.
    log.write("one\ntwo\r\nthree\r");
    log.removeSink(first);
    log.write("after");

    // For one write, the sinks run in the order they were added.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:one two  three ", "2:one two  three ", "2:after"}));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"one two  three ", "after"}));
    log.clear();
    EXPECT_TRUE(log.lines().empty());
}

TEST(Log, KeepsOnlyTheMostRecentLines) {
    Log log;
    // Writes "0" up to kMaxKeptLines + 4, five more than fit, so "0" to "4" drop out and "5" is
    // the oldest left.
    for (std::size_t i = 0; i < Log::kMaxKeptLines + 5; ++i)
        log.write(std::to_string(i));
    ASSERT_EQ(log.lines().size(), Log::kMaxKeptLines);
    EXPECT_EQ(log.lines().front(), "5");
    EXPECT_EQ(log.lines().back(), std::to_string(Log::kMaxKeptLines + 4));
}

struct UrlCase {
    const char* name;
    // A std::string rather than a char pointer, because one case holds a NUL and gives its length,
    // 11, explicitly.
    std::string url;
    bool accepted;
};

TEST(WebPageOpener, OnlyPlainHttpAddressesReachTheLauncher) {
    const std::vector<UrlCase> cases = {
        {"file scheme", "file:///etc/passwd", false},
        {"javascript", "javascript:alert(1)", false},
        {"no scheme", "example.com", false},
        {"other scheme", "ftp://example.com", false},
        {"single slash", "http:/example.com", false},
        {"space inside", "http://a b", false},
        {"trailing newline", "https://x\n", false},
        {"leading tab", "\thttps://x", false},
        {"delete char", "https://x\x7f", false},
        {"nul inside", std::string("https://x\0y", 11), false},
        {"empty", "", false},
        {"scheme only", "https://", false},
        {"no host", "http:///path", false},
        {"upper-case scheme", "HTTP://ok.example", true},
        {"mixed-case https", "hTTpS://ok.example/a?b=c&d=$(e)#f", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        WebPageOpener opener(log);
        std::vector<std::string> launched;
        // This launcher succeeds, so a false result from open can only come from the address
        // check.
        opener.setLauncher([&](const std::string& url) {
            launched.push_back(url);
            return true;
        });

        EXPECT_EQ(opener.open(c.url), c.accepted);
        if (c.accepted) {
            // The address arrives once and unchanged; an upper-case scheme is not rewritten.
            EXPECT_EQ(launched, std::vector<std::string>{c.url});
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_TRUE(launched.empty());
            // ASSERT, because the next line indexes the first entry.
            ASSERT_EQ(log.lines().size(), 1u);
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(log.lines()[0].rfind("refused to open web page: ", 0), 0u) << log.lines()[0];
        }
    }
}

TEST(WebPageOpener, LauncherFailureIsReported) {
    Log log;
    WebPageOpener opener(log);
    opener.setLauncher([](const std::string&) { return false; });
    EXPECT_FALSE(opener.open("https://example.com"));
    EXPECT_EQ(log.lines().size(), 1u);
}

// A stand-in xdg-open on PATH records how it was called; shell metacharacters in the address must
// arrive untouched as the one and only argument.
TEST(WebPageOpener, LaunchBrowserPassesTheAddressAsOneArgument) {
    const test_support::ScratchFolder scratch("web-page-test");
    const fs::path& dir = scratch.path();
    const fs::path record = dir / "record";
    const fs::path marker = dir / "pwned";
    {
        std::ofstream script(dir / "xdg-open");
        // The record is written under a temporary name and then renamed, so the polling loop
        // cannot find it half written. The inner block closes the script before it is run; Linux
        // refuses to execute a file still open for writing.
        script << "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > '" << record.string() << ".tmp'\nmv '"
               << record.string() << ".tmp' '" << record.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const ScopedEnv path("PATH", (dir.string() + ":/usr/bin:/bin").c_str());

    // If a shell expanded either the backticks or the $(...), touch would create the marker file.
    const std::string url =
        "https://x.example/?a=1&b=`touch " + marker.string() + "`;$(touch " + marker.string() + ")|'\"";
    ASSERT_TRUE(WebPageOpener::launchBrowser(url));

    // The launch does not wait, so poll for the record (bounded; not a timing check).
    for (int i = 0; i < 500 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // If the loop gave up, after about five seconds, there is no file to read, got stays empty and
    // the comparison fails.
    std::ifstream in(record);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1\n" + url);
    EXPECT_FALSE(fs::exists(marker));
}

TEST(WebPageOpener, LaunchBrowserFailsWithoutTheProgram) {
    const ScopedEnv path("PATH", "/nonexistent-dir");
    EXPECT_FALSE(WebPageOpener::launchBrowser("https://example.com"));
}

TEST(LocalClock, FixedTimeMovesOnlyByAdvance) {
    // now() gives local time, so the zone is pinned to make the fields the same on any machine.
    const ScopedTimeZone utc("UTC");
    LocalClock clock;
    clock.setFixed(1709214330); // Thursday 2024-02-29 13:45:30 UTC
    EXPECT_EQ(clock.nowEpochSeconds(), 1709214330);
    const LocalDateTime t = clock.now();
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 45);
    EXPECT_EQ(t.second, 30);
    // Days count from 1: 31 in January plus 29 gives 60.
    EXPECT_EQ(t.dayOfYear, 60);
    EXPECT_EQ(t.dayOfWeek, 4);

    // Fractions add up and are cut, not rounded: 0.6 still reads as the old second, 1.2 as the
    // next.
    clock.advance(0.6);
    EXPECT_EQ(clock.nowEpochSeconds(), 1709214330);
    clock.advance(0.6);
    EXPECT_EQ(clock.nowEpochSeconds(), 1709214331);
    clock.setFixed(1735689599); // the last second of 2024
    const LocalDateTime end = clock.now();
    EXPECT_EQ(end.month, 12);
    EXPECT_EQ(end.day, 31);
    EXPECT_EQ(end.dayOfYear, 366);
    EXPECT_EQ(end.hour, 23);
    EXPECT_EQ(end.minute, 59);
    EXPECT_EQ(end.second, 59);
    clock.advance(1);
    EXPECT_EQ(clock.now().year, 2025);
    EXPECT_EQ(clock.now().dayOfYear, 1);
}

TEST(LocalClock, AdvanceOffsetsTheSystemTime) {
    LocalClock clock;
    const auto system = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    // The two clocks are read at slightly different moments, hence the two seconds of slack.
    EXPECT_NEAR(static_cast<double>(clock.nowEpochSeconds()), static_cast<double>(system()), 2.0);
    clock.advance(3600 * 24 * 400.0);
    EXPECT_NEAR(static_cast<double>(clock.nowEpochSeconds() - system()), 3600 * 24 * 400.0, 2.0);
}

TEST(LocalClock, MovedFarAwayStaysDefined) {
    // The session runner moves the clock by up to 1e10 s a line; many lines add up.
    LocalClock clock;
    clock.setFixed(0);
    for (int i = 0; i < 40; ++i)
        clock.advance(1e300);
    // The sum, about 4e301, is far outside the range of int64, where a plain conversion would be
    // undefined; the reading stops at 1e12.
    EXPECT_EQ(clock.nowEpochSeconds(), std::int64_t(1e12));
    (void)clock.now(); // a date too far for the calendar is the fallback, not a fault
}

TEST(Application, QuitListenersRunOnceOnTheFirstQuit) {
    Application app;
    int calls = 0;
    app.onQuit([&] {
        ++calls;
        // The flag is already set when listeners run.
        EXPECT_TRUE(app.quitRequested());
        app.quit(); // re-entrant quit from a listener must not run listeners again
    });
    EXPECT_FALSE(app.quitRequested());
    app.quit();
    app.quit();
    EXPECT_EQ(calls, 1);

    int late = 0;
    app.onQuit([&] { ++late; });
    // A listener added after the quit runs at once, inside onQuit, and not again on later quits.
    EXPECT_EQ(late, 1);
    app.quit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(late, 1);
}

TEST(Application, SleepTimeout) {
    Application app;
    EXPECT_EQ(app.sleepTimeout(), Application::kSystemSetting);
    app.setSleepTimeout(Application::kNeverSleep);
    EXPECT_EQ(app.sleepTimeout(), Application::kNeverSleep);
    // A negative value that is not one of the named settings is ignored, and the previous setting
    // stays.
    app.setSleepTimeout(-7);
    EXPECT_EQ(app.sleepTimeout(), Application::kNeverSleep);
    app.setSleepTimeout(30);
    EXPECT_EQ(app.sleepTimeout(), 30);
}

TEST(Platform, OpenerWritesToThePlatformLog) {
    Platform platform;
    EXPECT_FALSE(platform.webPages.open("file:///x"));
    // The refusal shows up here because webPages writes to the log of the same Platform.
    EXPECT_EQ(platform.log.lines().size(), 1u);
}

// Blocks whose size is a multiple of a cache line start on one, from a fresh chunk, from the free stack and
// from the general allocator (past the largest pooled size); others keep the allocator's usual alignment.
TEST(BlockPool, LineSizedBlocksStartOnACacheLine) {
    // 192 and 320 are multiples of 64 but not powers of two, so aligning only power-of-two sizes
    // would fail here.
    const std::vector<std::size_t> sizes = {64, 128, 192, 256, 320, 1024, 2048, 4096};
    for (std::size_t size : sizes) {
        for (BlockKind kind : {BlockKind::SceneNode, BlockKind::RoutineFrame}) {
            std::vector<void*> blocks;
            for (int i = 0; i < 300; ++i)
                blocks.push_back(allocateBlock(kind, size));
            // Freeing every other block gives the next loop 150 returned blocks to reuse between
            // live ones.
            for (std::size_t i = 0; i < blocks.size(); i += 2)
                freeBlock(kind, blocks[i], size);
            for (std::size_t i = 0; i < blocks.size(); i += 2)
                blocks[i] = allocateBlock(kind, size);
            for (void* block : blocks) {
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u) << size << " bytes";
                // The freed slots were refilled above, so each pointer is released once, with the
                // kind and size it was allocated with.
                freeBlock(kind, block, size);
            }
        }
    }
    // 40 is not a multiple of 64, so only the alignment of max_align_t is required.
    void* odd = allocateBlock(BlockKind::SceneNode, 40);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(odd) % alignof(std::max_align_t), 0u);
    freeBlock(BlockKind::SceneNode, odd, 40);
}

} // namespace
} // namespace host
