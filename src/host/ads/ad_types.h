#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

/// The kinds of advertisement the network serves.
enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

/// "banner", "interstitial", "rewarded", "appOpen": the names in the runner's `ad` events.
[[nodiscard]] const char* adFormatName(AdFormat format);

/// What the network reports when a load or a show fails.
struct AdError {
    std::string message;
};

/// The revenue of one paid event: an integer value in the network's unit and an ISO currency code.
struct AdValue {
    std::string currencyCode;
    std::int64_t value = 0;
};

/// What a rewarded advertisement grants when it was watched.
struct Reward {
    std::string type;
    double amount = 0;
};

/// One ad request: the keywords that target it.
struct AdRequest {
    std::vector<std::string> keywords;
};

/// Audience flags of the request configuration. Unspecified leaves the decision to the network.
enum class AudienceTag { Unspecified, Yes, No };

/// The network's global request configuration.
struct RequestConfiguration {
    AudienceTag tagForChildDirectedTreatment = AudienceTag::Unspecified;
    AudienceTag tagForUnderAgeOfConsent = AudienceTag::Unspecified;
    /// Devices that get test advertisements; may hold the network's simulator marker.
    std::vector<std::string> testDeviceIds;
};

/// Handed to the completion callback of the network's initialisation.
struct InitializationStatus {
    bool ready = true;
    std::string description;
};

enum class AppState { Foreground, Background };
/// "Foreground" or "Background".
[[nodiscard]] const char* appStateName(AppState state);

enum class BannerSize { SmartBanner, Standard };
enum class AdPosition { Top, Bottom };
enum class ScreenOrientation { Portrait, Landscape };

/// The handlers of one advertisement. The network calls them on a thread of its own choosing; every one
/// may be empty. `opened` is also the app-open "presented" event, `closed` its "dismissed" event.
struct AdListener {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(const AdError&)> failedToShow;
    std::function<void(const AdValue&)> paid;
    std::function<void(const Reward&)> rewardEarned;
    std::function<void()> impression;
    std::function<void()> clicked;
};

} // namespace host
