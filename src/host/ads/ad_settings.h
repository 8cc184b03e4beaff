#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Log;

/// The game's advertising settings, from DATA/settings/ads.json:
///
///     {
///       "units": {"BannerID": "...", "InterstialID": "...", ...},   ad unit ids by the controller's field
///       names "testDeviceIds": ["SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"], "requestKeyword": "...",
///       "privacyPolicyUrl": "https://..."
///     }
///
/// Every key may be left out and keeps its test value. A file that is missing or malformed gives one log
/// line and the test values throughout.
struct AdSettings {
    std::map<std::string, std::string, std::less<>> units;
    std::vector<std::string> testDeviceIds;
    std::string requestKeyword;
    std::string privacyPolicyUrl;

    /// The unit of a field name ("BannerID"), or an empty string when the settings name none.
    [[nodiscard]] std::string unit(std::string_view field) const;

    /// The test values: test unit ids for every slot, the simulator marker and a test device.
    [[nodiscard]] static AdSettings testValues();
    /// Reads the file; on any fault writes one line to `log` and returns testValues().
    [[nodiscard]] static AdSettings load(const std::filesystem::path& file, Log& log);
    /// The file under a data folder.
    [[nodiscard]] static std::filesystem::path fileIn(const std::filesystem::path& dataFolder);
};

} // namespace host
