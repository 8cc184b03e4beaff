// The advertising network stand-in on its own: answers on its worker at the update that reaches their due
// time, in order; fill, failed shows, closing, banners, and nothing for destroyed advertisements.

#include "host/ads/stand_in_network.h"
#include "host/loop/main_loop_queue.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

/// A stand-in with a journal of its actions and of the events its advertisements report.
struct Bench {
    host::MainLoopQueue mainLoop;
    // Keeps a reference to the queue declared above it, and is destroyed before that queue because
    // members go in reverse order.
    host::StandInAdNetwork network{mainLoop};
    std::mutex mutex;
    std::vector<std::string> journal;
    std::thread::id mainThread = std::this_thread::get_id();
    bool eventOnMainThread = false;

    Bench() {
        network.setActionListener([this](const host::StandInAdNetwork::Action& a) {
            // Lines for the network's actions start with "ad", lines for events start with the
            // unit name, so one journal shows how the two interleave.
            note(std::string("ad ") + a.event + " " + host::adFormatName(a.format) + " " + a.unit);
        });
    }
    void note(std::string line) {
        // Both the test's thread and the network's worker write here.
        const std::lock_guard lock(mutex);
        journal.push_back(std::move(line));
    }
    /// Handlers that write "UNIT event" and remember whether one ran on the main thread.
    host::AdListener listener(const std::string& unit) {
        // Builds a handler in two steps: the outer call fixes the event name, and the returned
        // function does the noting when the event arrives. Only handlers made this way check the
        // thread; the ones with an argument just write their line.
        auto on = [this, unit](const char* what) {
            return [this, unit, what] {
                if (std::this_thread::get_id() == mainThread) eventOnMainThread = true;
                note(unit + " " + what);
            };
        };
        host::AdListener l;
        l.loaded = on("loaded");
        l.failedToLoad = [this, unit](const host::AdError& e) { note(unit + " failedToLoad " + e.message); };
        l.opened = on("opened");
        l.closed = on("closed");
        l.failedToShow = [this, unit](const host::AdError& e) { note(unit + " failedToShow " + e.message); };
        l.paid = [this, unit](const host::AdValue& v) { note(unit + " paid " + v.currencyCode); };
        l.rewardEarned = [this, unit](const host::Reward& r) { note(unit + " reward " + r.type); };
        l.impression = on("impression");
        l.clicked = on("clicked");
        return l;
    }
    std::shared_ptr<host::Ad> interstitial(const std::string& unit) {
        auto ad = network.createInterstitial(unit);
        ad->setListener(listener(unit));
        return ad;
    }
    std::vector<std::string> take() {
        const std::lock_guard lock(mutex);
        // Hands over the lines and leaves the journal empty, so each comparison covers just what
        // happened since the previous take.
        return std::exchange(journal, {});
    }
};

// update takes a clock reading, not a step: as steps, 0.5 and 0.7 would add up to 1.2 and every
// load would already have answered at the second call.
TEST(StandInNetwork, AnswersAtTheUpdateThatReachesTheirDueTimeInOrder) {
    Bench b;
    b.network.setLatency(1.0);
    auto slow = b.interstitial("slow");
    slow->load({});
    b.network.update(0.5);
    // Applies to later loads only; the slow one keeps the due time it got when it was requested.
    b.network.setLatency(0.25);
    auto fast = b.interstitial("fast");
    fast->load({}); // due at 0.75, before slow's 1.0
    auto same = b.interstitial("same");
    same->load({}); // due at 0.75 too, requested later
    EXPECT_EQ(b.take(), (std::vector<std::string>{"ad load interstitial slow", "ad load interstitial fast",
                                                  "ad load interstitial same"}));
    b.network.update(0.7);
    EXPECT_TRUE(b.take().empty());
    b.network.update(2.0);
    // One late update delivers all three, sorted by due time and, for equal times, by request. The
    // journal is read without waiting, so the test relies on update returning after the worker has
    // finished.
    EXPECT_EQ(b.take(), (std::vector<std::string>{"ad loaded interstitial fast", "fast loaded",
                                                  "ad loaded interstitial same", "same loaded",
                                                  "ad loaded interstitial slow", "slow loaded"}));
    EXPECT_FALSE(b.eventOnMainThread) << "the worker reports, not the caller";
    EXPECT_TRUE(slow->isLoaded());
}

TEST(StandInNetwork, NoFillAndDestroyedAdvertisements) {
    Bench b;
    b.network.setLatency(0);
    b.network.setFill(false);
    auto empty = b.interstitial("empty");
    empty->load({});
    b.network.setFill(true); // read when the load was asked for
    auto gone = b.interstitial("gone");
    gone->load({});
    gone->destroy();
    // Showing a destroyed advertisement leaves no trace, not even a failedToShow line.
    gone->show();
    b.network.update(1);
    EXPECT_EQ(b.take(),
              (std::vector<std::string>{"ad load interstitial empty", "ad load interstitial gone",
                                        "ad destroy interstitial gone", "ad loadFailed interstitial empty",
                                        "empty failedToLoad No fill."}));
    EXPECT_FALSE(empty->isLoaded());
}

TEST(StandInNetwork, ShowsFailOnceWhenToldAndWhenNothingLoaded) {
    Bench b;
    b.network.setLatency(0);
    auto ad = b.interstitial("a");
    // Shown before any load. The outcome is thrown away by the take below; the message for an
    // unready advertisement is checked at the end of the test.
    ad->show();
    ad->load({});
    b.network.update(1);
    b.take();
    b.network.failNextShow();
    ad->show();
    b.network.update(2);
    // There is no "ad show" line, because a failed show does not count as an action.
    EXPECT_EQ(b.take(), std::vector<std::string>{"a failedToShow The ad failed to show."});
    EXPECT_TRUE(ad->isLoaded()) << "a failed show leaves it loaded";
    // The order to fail covered one show, so this one succeeds without another load.
    ad->show();
    b.network.update(3);
    EXPECT_EQ(b.take(),
              (std::vector<std::string>{"ad show interstitial a", "a opened", "a impression", "a paid USD"}));
    EXPECT_FALSE(ad->isLoaded()) << "showing clears the loaded mark";
    ad->show();
    b.network.update(4);
    EXPECT_EQ(b.take(), std::vector<std::string>{"a failedToShow The ad is not ready to be shown."});
}

TEST(StandInNetwork, CloseShowingClosesEverythingOnScreenAsWatched) {
    Bench b;
    b.network.setLatency(0);
    auto inter = b.interstitial("i");
    auto rewarded = b.network.createRewarded("r");
    rewarded->setListener(b.listener("r"));
    inter->load({});
    rewarded->load({});
    // If this early call were remembered, it would close the advertisements shown below, and the
    // second closeShowing would have nothing left to report.
    b.network.closeShowing(); // nothing on screen: forgotten
    b.network.update(1);
    inter->show();
    rewarded->show();
    // Both count as on screen straight after show, before any update has delivered their events.
    EXPECT_EQ(b.network.onScreen().size(), 2u);
    b.network.update(2);
    b.take();
    b.network.closeShowing();
    b.network.update(3);
    // Closing follows the order of showing, and the reward is reported before the closed event.
    EXPECT_EQ(b.take(), (std::vector<std::string>{"ad close interstitial i", "i closed",
                                                  "ad close rewarded r", "r reward coins", "r closed"}));
    EXPECT_TRUE(b.network.onScreen().empty());
}

TEST(StandInNetwork, BannerIsOnScreenFromItsLoadUntilHidden) {
    Bench b;
    b.network.setLatency(0);
    auto banner = b.network.createBanner("b", host::BannerSize::SmartBanner, host::AdPosition::Top);
    banner->setListener(b.listener("b"));
    banner->load({});
    b.network.update(1);
    // A banner needs no show call: its load alone brings the impression and the payment.
    EXPECT_EQ(b.take(), (std::vector<std::string>{"ad load banner b", "ad loaded banner b", "b loaded",
                                                  "b impression", "b paid USD"}));
    ASSERT_EQ(b.network.onScreen().size(), 1u);
    b.network.click(*banner);
    b.network.update(2);
    // One click gives the whole sequence of clicked, opened and closed, without an action line.
    EXPECT_EQ(b.take(), (std::vector<std::string>{"b clicked", "b opened", "b closed"}));
    banner->hide();
    // The repeated call writes no second line; the same holds for the second destroy below.
    banner->hide();
    EXPECT_TRUE(b.network.onScreen().empty());
    banner->show();
    banner->destroy();
    banner->destroy();
    // No update has run since the previous take, so these lines were written during the calls
    // themselves.
    EXPECT_EQ(b.take(),
              (std::vector<std::string>{"ad hide banner b", "ad show banner b", "ad destroy banner b"}));
}

TEST(StandInNetwork, AppStatesAndInitialisationReachListenersOnTheWorker) {
    Bench b;
    std::vector<std::string> heard;
    bool onMain = false;
    // The returned id is needed later to remove the listener.
    const int id = b.network.addAppStateListener([&](host::AppState s) {
        onMain = onMain || std::this_thread::get_id() == b.mainThread;
        heard.emplace_back(host::appStateName(s));
    });
    b.network.initialize(
        [&](const host::InitializationStatus& s) { heard.push_back(s.ready ? "ready" : "not"); });
    b.network.reportAppState(host::AppState::Background);
    b.network.reportAppState(host::AppState::Foreground);
    EXPECT_TRUE(heard.empty()) << "nothing before the next update";
    b.network.update(0);
    // The order is that of the requests: initialize was called before the two state reports. An
    // update at time 0 is enough, so these answers are not held back by a latency.
    EXPECT_EQ(heard, (std::vector<std::string>{"ready", "Background", "Foreground"}));
    EXPECT_FALSE(onMain);
    b.network.removeAppStateListener(id);
    b.network.reportAppState(host::AppState::Background);
    b.network.update(1);
    // Still the three entries from before: the report made after the removal reached nobody.
    EXPECT_EQ(heard.size(), 3u);
}

} // namespace
