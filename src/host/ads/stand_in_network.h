#pragma once

#include "host/ads/ad_network.h"
#include "host/ads/ad_network_settings.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

class MainLoopQueue;

/// The advertising network of the desktop, headless and web builds. It behaves like a real one: loads are
/// answered from a worker thread (on the main loop where there are no threads) after a latency, fill or not,
/// shows may fail, and full-screen advertisements stay on screen until they are closed.
///
/// Replays stay identical because the worker runs on the stand-in's own clock, which only update()
/// moves: once a frame, before the main-loop queue drains, update(now) lets the worker answer everything
/// due by `now`, in order of due time and request, and waits until it has. Every answer is thus
/// reported in the frame whose update first reaches its due time, whatever the threads' timing; a load
/// with latency 0 is answered at the next frame.
class StandInAdNetwork final : public AdNetwork {
  public:
    /// An advertisement action, as the session runner's `ad` events report them: `event` is one of load,
    /// loaded, loadFailed, show, close, hide, destroy.
    struct Action {
        const char* event;
        AdFormat format;
        std::string unit;
    };
    using ActionListener = std::function<void(const Action&)>;

    /// What is on screen, for a frontend that draws it.
    struct OnScreen {
        std::shared_ptr<Ad> ad;
        AdFormat format;
        std::string unit;
        AdPosition position;  // banners
        double shownAt;       // the stand-in's clock when it went on screen
        double rewardSeconds; // rewarded: time on screen that earns the reward
    };

    explicit StandInAdNetwork(MainLoopQueue& mainLoop);
    ~StandInAdNetwork() override;
    StandInAdNetwork(const StandInAdNetwork&) = delete;
    StandInAdNetwork& operator=(const StandInAdNetwork&) = delete;

    // Behaviour (main loop).
    void setFill(bool fill);
    void setLatency(double seconds);
    /// The next show fails with failedToShow.
    void failNextShow();
    /// At the next update, closes every full-screen advertisement on screen; `watched`: as a viewer who
    /// watched it to the end, so that a rewarded one grants its reward first.
    void closeShowing(bool watched = true);
    [[nodiscard]] AdNetworkSettings behaviour() const;
    void setBehaviour(const AdNetworkSettings& settings);
    /// Called for every action, on the main loop or on the worker while the main loop waits for it.
    void setActionListener(ActionListener listener);

    // For a frontend (main loop).
    [[nodiscard]] std::vector<OnScreen> onScreen() const;
    /// The viewer closes a full-screen advertisement; `watched`: it earned its reward. Reported at the
    /// next update.
    void close(const Ad& ad, bool watched);
    /// The viewer taps an advertisement: clicked, and for a banner opened and closed.
    void click(const Ad& ad);
    /// The stand-in's clock: the `now` of the last update.
    [[nodiscard]] double now() const;
    [[nodiscard]] RequestConfiguration requestConfiguration() const;
    [[nodiscard]] bool pauseOnBackground() const;

    // AdNetwork.
    void setPauseOnBackground(bool pause) override;
    void setRequestConfiguration(const RequestConfiguration& configuration) override;
    void initialize(InitCallback onComplete) override;
    [[nodiscard]] std::shared_ptr<Ad> createBanner(const std::string& unitId, BannerSize size,
                                                   AdPosition position) override;
    [[nodiscard]] std::shared_ptr<Ad> createInterstitial(const std::string& unitId) override;
    [[nodiscard]] std::shared_ptr<Ad> createRewarded(const std::string& unitId) override;
    void loadAppOpen(const std::string& unitId, ScreenOrientation orientation, const AdRequest& request,
                     AppOpenCallback onLoaded) override;
    [[nodiscard]] int addAppStateListener(AppStateListener listener) override;
    void removeAppStateListener(int id) override;
    void runOnMainLoop(std::function<void()> action) override;
    void openAdInspector(InspectorCallback onClosed) override;
    void reportAppState(AppState state) override;
    void update(double now) override;

  private:
    class StandInAd;
    friend class StandInAd;
    struct Task {
        double due;
        std::uint64_t order;
        std::function<void()> work;
    };

    std::shared_ptr<Ad> make(AdFormat format, const std::string& unitId, AdPosition position);
    /// Queues work for the worker, due `delay` seconds after the stand-in's clock. Lock held.
    void schedule(double delay, std::function<void()> work);
    void emit(const char* event, const StandInAd& ad);
    void load(StandInAd& ad);
    void show(StandInAd& ad);
    void hide(StandInAd& ad);
    void destroy(StandInAd& ad);
    /// Closes an advertisement on screen: reward (if earned), then closed. Worker.
    void finishShow(const std::shared_ptr<StandInAd>& ad, bool watched);
    void workerLoop();
    /// Runs every task due by the stand-in's clock, in order, the lock free while each runs.
    void runDueTasks(std::unique_lock<std::mutex>& lock);

    /// A page without worker threads (the web build) answers on the main loop, inside update().
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static constexpr bool kWorkerThread = false;
#else
    static constexpr bool kWorkerThread = true;
#endif

    MainLoopQueue& mainLoop_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    AdNetworkSettings behaviour_;
    bool closeRequested_ = false, closeWatched_ = true;
    RequestConfiguration configuration_;
    bool pauseOnBackground_ = false;
    ActionListener actionListener_;
    std::vector<std::pair<int, AppStateListener>> appStateListeners_;
    int nextListenerId_ = 1;
    std::vector<std::weak_ptr<StandInAd>> ads_;      // every advertisement made
    std::vector<std::shared_ptr<StandInAd>> screen_; // full-screen advertisements on screen, in order
    std::vector<Task> tasks_;                        // a heap on (due, order)
    std::uint64_t nextOrder_ = 0;
    double now_ = 0;
    bool working_ = false, stopping_ = false;
    std::thread worker_;
};

} // namespace host
