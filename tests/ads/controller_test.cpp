// The controller from C++: what the runner cannot reach (completion callbacks, the time scale under a
// pause) and events for advertisements or controllers that went away meanwhile.

#include "ads_host.h"

#include "consent_ads/ads_controller.h"
#include "host/scene/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ads_test::AdsHost;

namespace {

constexpr int kLoad = 40; // frames for a load at the stand-in's default latency

// Neither show has a loaded ad, so `completed` must not run. The first runs its fallback, the
// second has none and only logs, which makes two "not ready" lines but one entry in `order`.
TEST(AdControllerRewards, NotAvailableRunsFirstAndNoCompletion) {
    AdsHost h;
    h.frames(kLoad);
    GoogleAdMobController& c = h.controller();
    std::vector<std::string> order;
    const auto completed = [&] { order.push_back("completed"); };
    const auto unavailable = [&] {
        // Records how many log lines exist at the time of the call; 0 proves that the fallback
        // runs before the controller logs "not ready".
        order.push_back("unavailable, lines " + std::to_string(h.lines().size()));
    };
    h.clearLines();
    c.ShowRewardedAd(completed, unavailable); // empty slot
    c.RequestAndLoadRewardedAd();
    c.ShowRewardedAd(completed); // requested, not loaded, no fallback given
    h.frames(kLoad);
    EXPECT_EQ(order, std::vector<std::string>{"unavailable, lines 0"});
    EXPECT_EQ(h.countLines("Rewarded ad is not ready yet."), 2);
    EXPECT_EQ(h.countLines("Reward ad loaded."), 1);
}

// The controller keeps the callback between shows, and a show without one leaves it in place. The
// three rewards therefore bring `first` to 1, then 2, and only the third, with a new callback,
// raises `second`.
TEST(AdControllerRewards, ALaterRewardRunsTheCallbackOfTheLastShowThatGaveOne) {
    AdsHost h;
    // The comma makes the frame run before the lookup; controller() throws if no controller has
    // started yet.
    GoogleAdMobController& c = (h.frames(1), h.controller());
    int first = 0, second = 0;
    c.RequestAndLoadRewardedAd();
    h.frames(kLoad);
    c.ShowRewardedAd([&] { ++first; });
    h.standIn().closeShowing();
    // The reward and closing events reach the controller while frames run, so the counters are
    // checked only after these.
    h.frames(2);
    EXPECT_EQ(first, 1);
    c.RequestAndLoadRewardedAd();
    h.frames(kLoad);
    c.ShowRewardedAd(); // no callback: the stored one stays
    h.standIn().closeShowing();
    h.frames(2);
    EXPECT_EQ(first, 2);
    c.RequestAndLoadRewardedAd();
    h.frames(kLoad);
    c.ShowRewardedAd([&] { ++second; });
    h.standIn().closeShowing();
    h.frames(2);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(h.countLines("User earned Reward ad reward: 10"), 3);
}

// Both slots are loaded before either is shown, so a reward sent to the wrong slot would show up
// in the other counter or under the other log name.
TEST(AdControllerRewards, EachRewardedSlotRunsOnlyItsOwnCallback) {
    AdsHost h;
    GoogleAdMobController& c = (h.frames(1), h.controller());
    int primary = 0, secondary = 0;
    c.RequestAndLoadRewardedAd();
    c.RequestAndLoadRewardedAd_Secondary();
    h.frames(kLoad);
    c.showSecondaryRewardedAD([&] { ++secondary; });
    h.standIn().closeShowing();
    h.frames(2);
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(primary, 0);
    EXPECT_EQ(h.countLines("User earned Secondary_Reward reward: 10"), 1);
    EXPECT_EQ(h.countLines("User earned Reward ad reward: 10"), 0);
    c.ShowRewardedAd([&] { ++primary; });
    h.standIn().closeShowing();
    h.frames(2);
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(primary, 1);
    EXPECT_EQ(h.countLines("User earned Reward ad reward: 10"), 1);
    EXPECT_EQ(h.countLines("Secondary_Reward closed."), 1);
    EXPECT_EQ(h.countLines("Reward ad closed."), 1);
}

TEST(AdControllerRewards, ClosingBeforeTheRewardTimeEarnsNothing) {
    AdsHost h;
    GoogleAdMobController& c = (h.frames(1), h.controller());
    int rewards = 0;
    c.RequestAndLoadRewardedAd();
    h.frames(kLoad);
    c.ShowRewardedAd([&] { ++rewards; });
    h.frames(2);
    const auto shown = h.standIn().onScreen();
    // back() below needs a non-empty list, hence the fatal check.
    ASSERT_FALSE(shown.empty());
    h.standIn().close(*shown.back().ad, false); // what the desktop card's close button does early
    h.frames(2);
    EXPECT_EQ(rewards, 0);
    // The closing is still reported; only the reward is left out.
    EXPECT_EQ(h.countLines("Reward ad closed."), 1);
}

// ---- the time scale -------------------------------------------------------------------------------------

TEST(AdControllerTimeScale, InterstitialClosingsPutTheGameBackToNormalSpeed) {
    const struct {
        const char* request; // empty: the main slot, filled at start-up
        void (GoogleAdMobController::*show)();
        float before, after;
    } cases[] = {
        {nullptr, &GoogleAdMobController::ShowInterstitialAd, 0, 1},
        {nullptr, &GoogleAdMobController::ShowInterstitialAd, 0.15f, 1},
        {nullptr, &GoogleAdMobController::ShowInterstitialAd, 2, 2}, // only below 1
        {"D2", &GoogleAdMobController::ShowD2InterstitialAd, 0, 1},
        {"R", &GoogleAdMobController::ShowRInterstitialAd, 0, 1},
        {"R", &GoogleAdMobController::ShowRInterstitialAd, 2, 1}, // whenever it is not 1
        {"R2", &GoogleAdMobController::ShowR2InterstitialAd, 2, 1},
    };
    for (const auto& k : cases) {
        // A new host for each case, so no time scale or loaded ad carries over from the one
        // before.
        AdsHost h;
        GoogleAdMobController& c = (h.frames(1), h.controller());
        // Turns null into an empty string so that the comparisons below work for the main slot
        // too, which then requests nothing.
        const std::string request = k.request ? k.request : "";
        if (request == "D2") c.RequestAndLoadD2InterstitialAd();
        if (request == "R") c.RequestAndLoadRInterstitialAd();
        if (request == "R2") c.RequestAndLoadR2InterstitialAd();
        h.frames(kLoad);
        // Set only after the loading frames, so the check after the show compares with a value
        // that nothing before the show has touched.
        h.world().time().setTimeScale(k.before); // paused, slow motion or fast
        (c.*k.show)();
        h.frames(3);
        EXPECT_EQ(h.world().time().timeScale(), k.before) << "showing changes nothing";
        h.standIn().closeShowing();
        h.frames(1);
        EXPECT_EQ(h.world().time().timeScale(), k.after) << request << " from " << k.before;
    }
}

// The scale is set back to 0 between the two halves, so each failure has to restore it by itself.
TEST(AdControllerTimeScale, FailuresToLoadAndToShowRestoreItToo) {
    AdsHost h;
    GoogleAdMobController& c = (h.frames(kLoad), h.controller());
    h.world().time().setTimeScale(0);
    h.standIn().failNextShow();
    c.ShowInterstitialAd();
    h.frames(1);
    EXPECT_EQ(h.world().time().timeScale(), 1);
    h.world().time().setTimeScale(0);
    h.standIn().setFill(false);
    c.RequestAndLoadInterstitialAd();
    // The failure must arrive although game time stands still at scale 0.
    h.frames(kLoad);
    EXPECT_EQ(h.world().time().timeScale(), 1);
    EXPECT_EQ(h.countLines("Interstitial ad failed to load with error: No fill."), 1);
}

// ---- what went away meanwhile ---------------------------------------------------------------------------

TEST(AdControllerLifetime, ADestroyedSlotHearsNothingMore) {
    AdsHost h;
    GoogleAdMobController& c = (h.frames(1), h.controller());
    c.RequestAndLoadD2InterstitialAd();
    c.DestroyD2InterstitialAd();
    c.RequestAndLoadRewardedAd();
    h.frames(kLoad);
    EXPECT_EQ(h.countLines("D2 Interstitial ad loaded."), 0);
    EXPECT_EQ(h.countLines("Reward ad loaded."), 1);
    // Fatal, because the next line dereferences the slot.
    ASSERT_TRUE(c.interstitialD2Ad) << "the slot keeps referring to the destroyed object";
    EXPECT_TRUE(c.interstitialD2Ad->isDestroyed());
    c.ShowD2InterstitialAd(); // not loaded: requests a fresh one
    h.frames(kLoad);
    EXPECT_EQ(h.countLines("D2 Interstitial ad loaded."), 1);
}

// Three answers are pending when the controller goes: two loads and the closing of the
// interstitial on screen. None of them may leave a log line.
TEST(AdControllerLifetime, AControllerDestroyedWithAnswersUnderWayHearsNoneOfThem) {
    AdsHost h;
    GoogleAdMobController& c = (h.frames(kLoad), h.controller());
    c.RequestAndLoadR2InterstitialAd();
    c.RequestAndLoadRewardedAd();
    c.ShowInterstitialAd();
    h.world().destroy(c.object());
    h.standIn().closeShowing();
    h.frames(kLoad);
    // Asks THIS() directly, since h.controller() would throw when there is none.
    EXPECT_FALSE(GoogleAdMobController::THIS(h.world()));
    EXPECT_EQ(h.countLines("H2_Interstitial ad loaded."), 0);
    EXPECT_EQ(h.countLines("Reward ad loaded."), 0);
    EXPECT_EQ(h.countLines("Interstitial ad closed."), 0);
    // Leaves the foreground and comes back; a listener still registered would log the return.
    h.world().reportAppState(false);
    h.world().reportAppState(true);
    h.frames(2);
    EXPECT_EQ(h.countLines("App State is Foreground"), 0) << "its app-state listener went with it";
}

} // namespace
