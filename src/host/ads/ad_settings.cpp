/*
 * Turns the JSON settings file into ad unit ids, test devices and two strings, with built-in test
 * values as the base. load() reads the text, lays it over a fresh copy of testValues() through
 * parse(), and returns the result only if the whole file was accepted. Any fault is logged and
 * answered with the plain test values, so callers get a complete set and have no error to handle.
 */
#include "host/ads/ad_settings.h"

#include "host/platform/file_reader.h"
#include "host/platform/log.h"

#include <nlohmann/json.hpp>

namespace host {

namespace {
// The accepted keys of "units", spelled exactly as settings files must spell them. testValues()
// fills the same eight names, so a slot added here needs a test unit there too.
const char* const kUnitFields[] = {"BannerID", "InterstialID",   "InterstialD2ID",   "IntH",
                                   "IntH2",    "rewadedVideoID", "rewardedvideoHID", "OpenAppID"};

/// Reads `text` into `out`; the fault in words, or an empty string.
std::string parse(const std::string& text, AdSettings& out) {
    // The last argument turns exceptions off: bad text gives a discarded value, which the next
    // line tests for.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) return "not valid JSON";
    if (!root.is_object()) return "expected an object";
    for (const auto& [key, value] : root.items()) {
        if (key == "units") {
            if (!value.is_object()) return "units: expected an object";
            for (const auto& [field, unit] : value.items()) {
                if (std::find(std::begin(kUnitFields), std::end(kUnitFields), field) == std::end(kUnitFields))
                    return "units: unknown slot \"" + field + "\"";
                if (!unit.is_string() || unit.get<std::string>().empty())
                    return "units." + field + ": expected a non-empty string";
                // Written straight into `out`, so a later fault leaves it half changed. With a
                // valid "BannerID" followed by an unknown slot, the banner id is already replaced
                // when the fault is returned; load() therefore drops the object.
                out.units[field] = unit.get<std::string>();
            }
        } else if (key == "testDeviceIds") {
            if (!value.is_array()) return "testDeviceIds: expected an array of strings";
            // Collected apart and then moved, so the file's list replaces the test devices instead
            // of adding to them. An empty array leaves no test device.
            std::vector<std::string> ids;
            for (const auto& id : value) {
                if (!id.is_string()) return "testDeviceIds: expected an array of strings";
                ids.push_back(id.get<std::string>());
            }
            out.testDeviceIds = std::move(ids);
        } else if (key == "requestKeyword" || key == "privacyPolicyUrl") {
            // Unlike a unit id, these two may be empty strings.
            if (!value.is_string()) return key + ": expected a string";
            (key == "requestKeyword" ? out.requestKeyword : out.privacyPolicyUrl) = value.get<std::string>();
        } else {
            return "unknown key \"" + key + "\"";
        }
    }
    return {};
}
} // namespace

std::string AdSettings::unit(std::string_view field) const {
    // The map's transparent std::less<> lets a string_view be looked up without building a
    // std::string.
    const auto it = units.find(field);
    return it == units.end() ? std::string() : it->second;
}

AdSettings AdSettings::testValues() {
    AdSettings s;
    s.units = {{"BannerID", "test-banner"},
               {"InterstialID", "test-interstitial"},
               {"InterstialD2ID", "test-interstitial-d2"},
               {"IntH", "test-interstitial-secondary"},
               {"IntH2", "test-interstitial-h2"},
               {"rewadedVideoID", "test-rewarded"},
               {"rewardedvideoHID", "test-rewarded-secondary"},
               {"OpenAppID", "test-app-open"}};
    s.testDeviceIds = {"SIMULATOR", "00000000000000000000000000000000"};
    s.requestKeyword = "game";
    s.privacyPolicyUrl = "https://example.com/privacy";
    return s;
}

std::filesystem::path AdSettings::fileIn(const std::filesystem::path& dataFolder) {
    return dataFolder / "settings" / "ads.json";
}

AdSettings AdSettings::load(const std::filesystem::path& file, Log& log) {
    std::string text;
    int error = 0;
    // A small file: anything beyond a megabyte is not ad settings.
    if (const FileRead read = readRegularFile(file, text, error, {.maxBytes = std::size_t(1) << 20});
        read != FileRead::Ok) {
        log.write("ad settings: " + file.string() + " " + describe(read, error) +
                  "; using the test ad units and test devices");
        return testValues();
    }
    AdSettings settings = testValues();
    const std::string fault = parse(text, settings);
    if (!fault.empty()) {
        log.write("ad settings: " + file.string() + ": " + fault +
                  "; using the test ad units and test devices");
        // Built afresh, because `settings` may already hold values read before the fault.
        return testValues();
    }
    return settings;
}

} // namespace host
