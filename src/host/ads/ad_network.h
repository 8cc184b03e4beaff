#pragma once

#include "host/ads/ad_types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace host {

/// One advertisement of the network: created for an ad unit, loaded, shown, destroyed. Safe to use from
/// the main loop while the network reports on its own thread.
class Ad {
  public:
    virtual ~Ad() = default;

    [[nodiscard]] virtual AdFormat format() const = 0;
    [[nodiscard]] virtual const std::string& unitId() const = 0;
    /// Replaces the handlers; events already under way use the handlers they started with.
    virtual void setListener(AdListener listener) = 0;
    /// Asks for an advertisement; `loaded` or `failedToLoad` follows.
    virtual void load(const AdRequest& request) = 0;
    /// Loaded and not yet shown.
    [[nodiscard]] virtual bool isLoaded() const = 0;
    /// Puts it on screen; `opened` or `failedToShow` follows. Showing clears the loaded mark.
    virtual void show() = 0;
    /// Takes a banner off the screen; show() brings it back.
    virtual void hide() = 0;
    /// Frees it in the network: no event of it is reported afterwards, and every operation does nothing.
    virtual void destroy() = 0;
    [[nodiscard]] virtual bool isDestroyed() const = 0;
};

/// The advertising network as the game sees it: the one interface that a phone build's network library
/// implements; the desktop and headless builds use StandInAdNetwork. Every operation is for the main
/// loop; callbacks and events may arrive on any thread, and whoever touches game state in them first
/// hands the work to the main loop with runOnMainLoop.
class AdNetwork {
  public:
    using InitCallback = std::function<void(const InitializationStatus&)>;
    using AppStateListener = std::function<void(AppState)>;
    using AppOpenCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;
    using InspectorCallback = std::function<void(std::optional<AdError> error)>;

    virtual ~AdNetwork() = default;

    /// Whether the network pauses the application's sound and time while an advertisement is full screen.
    virtual void setPauseOnBackground(bool pause) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    /// Starts the network; `onComplete` runs once when it is ready.
    virtual void initialize(InitCallback onComplete) = 0;

    [[nodiscard]] virtual std::shared_ptr<Ad> createBanner(const std::string& unitId, BannerSize size,
                                                           AdPosition position) = 0;
    [[nodiscard]] virtual std::shared_ptr<Ad> createInterstitial(const std::string& unitId) = 0;
    [[nodiscard]] virtual std::shared_ptr<Ad> createRewarded(const std::string& unitId) = 0;
    /// Loads an app-open advertisement; `onLoaded` gets it once it loaded, or the failure.
    virtual void loadAppOpen(const std::string& unitId, ScreenOrientation orientation,
                             const AdRequest& request, AppOpenCallback onLoaded) = 0;

    /// Foreground and background notifications; the listener may be called on any thread.
    [[nodiscard]] virtual int addAppStateListener(AppStateListener listener) = 0;
    virtual void removeAppStateListener(int id) = 0;
    /// Runs `action` on the main loop at its next update. Safe from any thread.
    virtual void runOnMainLoop(std::function<void()> action) = 0;
    /// Opens the network's ad inspector; `onClosed` reports an error or none.
    virtual void openAdInspector(InspectorCallback onClosed) = 0;

    // The host's side.
    /// The application left or returned to the foreground (main loop).
    virtual void reportAppState(AppState state) = 0;
    /// Once a frame, before the main-loop queue drains, with the unscaled seconds since the run started.
    virtual void update(double now) { (void)now; }
};

} // namespace host
