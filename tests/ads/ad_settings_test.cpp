// The game's advertising settings file: read when sound, test values and one log line otherwise.

#include "host/ads/ad_settings.h"
#include "host/platform/log.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class AdSettingsFile : public ::testing::Test {
  protected:
    void SetUp() override { std::filesystem::create_directories(dir_ / "settings"); }
    // Puts `text` in the settings file and loads it; null leaves no file at all, which differs
    // from an empty one. The old file is removed first so that nothing carries over from the
    // previous case.
    host::AdSettings read(const std::string* text) {
        const auto file = host::AdSettings::fileIn(dir_);
        std::filesystem::remove(file);
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before load() opens the file.
        if (text) std::ofstream(file) << *text;
        log_.clear();
        return host::AdSettings::load(file, log_);
    }
    // Has to stay declared before `dir_`, which is initialised from it and refers to its path.
    test_support::ScratchFolder scratch_{"ad-settings"};
    const std::filesystem::path& dir_ = scratch_.path();
    host::Log log_;
};

// Each case has one fault, and the whole result must fall back to the test values, not just the
// faulty key.
TEST_F(AdSettingsFile, FaultsGiveOneLineAndTheTestValues) {
    const struct {
        const char* text; // null: no file
        const char* fault;
    } cases[] = {
        {nullptr, "not found"},
        {"{ \"units\": ", "not valid JSON"},
        {"[]", "expected an object"},
        {"{\"unit\": {}}", "unknown key \"unit\""},
        {"{\"units\": {\"BannerId\": \"x\"}}", "units: unknown slot \"BannerId\""},
        {"{\"units\": {\"BannerID\": 7}}", "units.BannerID: expected a non-empty string"},
        {"{\"units\": {\"BannerID\": \"\"}}", "units.BannerID: expected a non-empty string"},
        {"{\"testDeviceIds\": \"ABC\"}", "testDeviceIds: expected an array of strings"},
        {"{\"privacyPolicyUrl\": null}", "privacyPolicyUrl: expected a string"},
    };
    const host::AdSettings test = host::AdSettings::testValues();
    for (const auto& c : cases) {
        const std::string text = c.text ? c.text : "";
        // `text` is empty for the null case too, so the choice between pointer and null is made
        // from `c.text`, not from the string.
        const host::AdSettings s = read(c.text ? &text : nullptr);
        ASSERT_EQ(log_.lines().size(), 1u) << text;
        // Looks for the fault as part of the line, leaving the wording around it free.
        EXPECT_NE(log_.lines()[0].find(c.fault), std::string::npos) << log_.lines()[0];
        EXPECT_NE(log_.lines()[0].find("using the test ad units"), std::string::npos);
        EXPECT_EQ(s.units, test.units) << text;
        EXPECT_EQ(s.testDeviceIds, test.testDeviceIds);
        EXPECT_EQ(s.privacyPolicyUrl, test.privacyPolicyUrl);
    }
}

TEST_F(AdSettingsFile, WhatIsNotARegularFileIsNeverReadAndGivesTheTestValues) {
    // A FIFO would block the first start of the controller; a link to /dev/zero would be read until
    // memory ran out; a folder reads as nothing.
    const auto file = host::AdSettings::fileIn(dir_);
    const std::vector<std::function<void()>> make = {
        [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
        [&] { std::filesystem::create_symlink("/dev/zero", file); },
        [&] { std::filesystem::create_directory(file); },
    };
    for (const auto& m : make) {
        // The previous round may have left a folder, a link or a FIFO, and each maker needs the
        // name to be free. remove_all() takes all three and removes the link itself, not
        // /dev/zero.
        std::filesystem::remove_all(file);
        m();
        log_.clear();
        const host::AdSettings s = host::AdSettings::load(file, log_);
        ASSERT_EQ(log_.lines().size(), 1u);
        EXPECT_NE(log_.lines()[0].find("not a regular file"), std::string::npos) << log_.lines()[0];
        EXPECT_EQ(s.units, host::AdSettings::testValues().units);
    }
    std::filesystem::remove_all(file);
}

TEST_F(AdSettingsFile, ASoundFileIsReadAndLeftOutKeysKeepTheirTestValues) {
    const std::string text = R"({"units": {"BannerID": "b-1", "OpenAppID": "o-1"},
                                 "testDeviceIds": ["SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"],
                                 "privacyPolicyUrl": "https://example.org/p"})";
    const host::AdSettings s = read(&text);
    EXPECT_TRUE(log_.lines().empty());
    EXPECT_EQ(s.unit("BannerID"), "b-1");
    EXPECT_EQ(s.unit("OpenAppID"), "o-1");
    // "units" is present but lacks this slot, so the fallback works for each slot and not only for
    // a missing "units" object.
    EXPECT_EQ(s.unit("InterstialID"), host::AdSettings::testValues().unit("InterstialID"));
    EXPECT_EQ(s.testDeviceIds.at(1), "0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(s.requestKeyword, host::AdSettings::testValues().requestKeyword);
    EXPECT_EQ(s.privacyPolicyUrl, "https://example.org/p");
}

// Loads the data folder of the source tree, so a faulty edit to the game's own settings fails here
// instead of quietly giving test ad units at run time.
TEST(AdSettingsShipped, TheGamesFileIsSound) {
    host::Log log;
    const host::AdSettings s = host::AdSettings::load(
        host::AdSettings::fileIn(std::filesystem::path(SANDBOX_SOURCE_DIR) / "data"), log);
    // The streamed message is evaluated only when the check fails, that is when there is a line,
    // so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(s.units.size(), 8u);
    // Stops the test unless there are two entries, because the next lines index the second. That
    // one must be 32 characters, all digits or capital A to F.
    ASSERT_EQ(s.testDeviceIds.size(), 2u);
    EXPECT_EQ(s.testDeviceIds[1].size(), 32u);
    EXPECT_EQ(s.testDeviceIds[1].find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_TRUE(s.privacyPolicyUrl.starts_with("https://"));
}

} // namespace
