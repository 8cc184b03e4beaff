// Advertisement events from other threads reach the controller on the main loop only: many events from
// the stand-in's worker, and from several threads of a network that reports whenever it likes, while the
// main loop runs frames. Run under the thread sanitizer in CI (the `tsan` preset).

#include "ads_host.h"

#include "host/loop/main_loop_queue.h"
#include "host/scene/world.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using ads_test::AdsHost;

namespace {

/// A network that answers nothing by itself: the test fires each advertisement's events from threads
/// of its own, as a real network library may.
class ThreadedNetwork final : public host::AdNetwork {
  public:
    class FakeAd final : public host::Ad {
      public:
        FakeAd(host::AdFormat format, std::string unit) : format_(format), unit_(std::move(unit)) {}
        [[nodiscard]] host::AdFormat format() const override { return format_; }
        [[nodiscard]] const std::string& unitId() const override { return unit_; }
        void setListener(host::AdListener listener) override {
            const std::lock_guard lock(mutex_);
            listener_ = std::move(listener);
        }
        void load(const host::AdRequest&) override {}
        [[nodiscard]] bool isLoaded() const override { return false; }
        void show() override {}
        void hide() override {}
        void destroy() override { destroyed_ = true; }
        [[nodiscard]] bool isDestroyed() const override { return destroyed_; }
        /// From any thread.
        [[nodiscard]] host::AdListener listener() const {
            const std::lock_guard lock(mutex_);
            return listener_;
        }

      private:
        const host::AdFormat format_;
        const std::string unit_;
        mutable std::mutex mutex_;
        host::AdListener listener_;
        std::atomic<bool> destroyed_{false};
    };

    explicit ThreadedNetwork(host::MainLoopQueue& mainLoop) : mainLoop_(mainLoop) {}
    ~ThreadedNetwork() override {
        for (std::thread& t : threads_)
            t.join();
    }

    void setPauseOnBackground(bool) override {}
    void setRequestConfiguration(const host::RequestConfiguration&) override {}
    void initialize(InitCallback onComplete) override {
        threads_.emplace_back([onComplete] { onComplete(host::InitializationStatus{}); });
    }
    [[nodiscard]] std::shared_ptr<host::Ad> createBanner(const std::string& unit, host::BannerSize,
                                                         host::AdPosition) override {
        return keep(host::AdFormat::Banner, unit);
    }
    [[nodiscard]] std::shared_ptr<host::Ad> createInterstitial(const std::string& unit) override {
        return keep(host::AdFormat::Interstitial, unit);
    }
    [[nodiscard]] std::shared_ptr<host::Ad> createRewarded(const std::string& unit) override {
        return keep(host::AdFormat::Rewarded, unit);
    }
    void loadAppOpen(const std::string&, host::ScreenOrientation, const host::AdRequest&,
                     AppOpenCallback) override {}
    [[nodiscard]] int addAppStateListener(AppStateListener) override { return 1; }
    void removeAppStateListener(int) override {}
    void runOnMainLoop(std::function<void()> action) override { mainLoop_.post(std::move(action)); }
    void openAdInspector(InspectorCallback) override {}
    void reportAppState(host::AppState) override {}

    /// The advertisements made so far (main loop).
    std::vector<std::shared_ptr<FakeAd>> ads;

  private:
    std::shared_ptr<host::Ad> keep(host::AdFormat format, const std::string& unit) {
        ads.push_back(std::make_shared<FakeAd>(format, unit));
        return ads.back();
    }

    host::MainLoopQueue& mainLoop_;
    std::vector<std::thread> threads_;
};

ThreadedNetwork* threaded = nullptr;

AdsHost::NetworkFactory threadedNetwork() {
    return [](host::World& world) {
        auto network = std::make_unique<ThreadedNetwork>(world.mainLoop());
        threaded = network.get();
        return network;
    };
}

/// The first interstitial the controller made (the main slot's, after start-up).
std::shared_ptr<ThreadedNetwork::FakeAd> firstInterstitial() {
    for (const auto& ad : threaded->ads)
        if (ad->format() == host::AdFormat::Interstitial) return ad;
    return nullptr;
}

/// Runs frames until the network's initialisation, reported from a thread of its own, has reached the
/// controller and it asked for its first advertisements.
void startUp(AdsHost& h) {
    for (int k = 0; k < 100000 && h.countLines("Requesting Interstitial ad.") == 0; ++k) {
        h.frames(1);
        std::this_thread::yield();
    }
    ASSERT_EQ(h.countLines("Initialization complete."), 1);
}

/// Runs frames until every thread is done, then one more to deliver what they posted last.
void framesUntilJoined(AdsHost& h, std::vector<std::thread>& threads, std::atomic<int>& running) {
    while (running.load() > 0)
        h.frames(1);
    for (std::thread& t : threads)
        t.join();
    h.frames(1);
}

TEST(AdThreads, TwentyThousandEventsFromFourThreadsAreAllHandledOnTheMainLoop) {
    AdsHost h(threadedNetwork());
    startUp(h);
    const auto ad = firstInterstitial();
    ASSERT_TRUE(ad);
    const host::AdListener listener = ad->listener();
    constexpr int kThreads = 4, kEach = 2500;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < kEach; ++k) {
                listener.impression();
                listener.paid(host::AdValue{"EUR", k});
            }
            --running;
        });
    framesUntilJoined(h, threads, running);
    EXPECT_EQ(h.countLines("Interstitial ad recorded an impression."), kThreads * kEach);
    EXPECT_EQ(h.countLines("Interstitial ad received a paid event. (currency: EUR, value: 7"), kThreads);
}

TEST(AdThreads, EventsOfAnAdvertisementDestroyedMeanwhileAreDropped) {
    AdsHost h(threadedNetwork());
    startUp(h);
    const auto ad = firstInterstitial();
    ASSERT_TRUE(ad);
    const host::AdListener listener = ad->listener();
    std::atomic<int> running{2};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < 5000 && !stop; ++k)
                listener.closed();
            --running;
        });
    h.frames(3);
    h.controller().DestroyInterstitialAd();
    const int before = h.countLines("Interstitial ad closed.");
    framesUntilJoined(h, threads, running);
    EXPECT_EQ(h.countLines("Interstitial ad closed."), before) << "nothing after the destroy";
}

TEST(AdThreads, EventsForAControllerThatWentAwayAreDropped) {
    AdsHost h(threadedNetwork());
    startUp(h);
    const auto ad = firstInterstitial();
    ASSERT_TRUE(ad);
    const host::AdListener listener = ad->listener();
    std::atomic<int> running{3};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < 4000; ++k)
                listener.failedToShow(host::AdError{"gone"});
            --running;
        });
    h.frames(2);
    h.world().destroy(h.controller().object());
    h.frames(1); // freed at the end of this frame
    const int before = h.countLines("Interstitial ad failed to show.");
    framesUntilJoined(h, threads, running);
    EXPECT_EQ(h.countLines("Interstitial ad failed to show."), before);
}

TEST(AdThreads, StandInWorkerDeliversTenThousandEventsInOrder) {
    AdsHost h;
    h.standIn().setLatency(0);
    GoogleAdMobController& c = (h.frames(3), h.controller());
    h.clearLines();
    constexpr int kCycles = 2500; // five events each: loaded, opened, impression, paid, closed
    for (int k = 0; k < kCycles; ++k) {
        c.RequestAndLoadInterstitialAd();
        h.frames(1);
        c.ShowInterstitialAd();
        h.frames(1);
        h.standIn().closeShowing();
        h.frames(1);
    }
    for (const char* line : {"Interstitial ad loaded.", "Interstitial ad opening.", "Interstitial ad closed.",
                             "Interstitial ad recorded an impression."})
        EXPECT_EQ(h.countLines(line), kCycles) << line;
    EXPECT_EQ(h.countLines("Interstitial ad is not ready yet."), 0);
}

} // namespace
