#pragma once

#include "host/ads/ad_fields.h"
#include "host/ads/ad_network.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/ui/widgets.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

/// The game's one advertising controller. It lives for the whole run (its object is kept across scene
/// loads) and is reached through THIS. It starts the network, requests advertisements into its slots,
/// shows them when the game asks, and handles every event of every slot on the main loop: each is
/// logged, interstitial closings and failures put the time scale back to 1, two failures fall back to
/// another slot, rewards run the completion callbacks. App-open advertisements are shown at returns to
/// the foreground.
class GoogleAdMobController : public host::Component {
  public:
    using Callback = std::function<void()>;
    using AdSlot = std::shared_ptr<host::Ad>;

    /// The world's registered instance: the first that started; null before that and once it is gone.
    [[nodiscard]] static GoogleAdMobController* THIS(const host::WorldApi& world);

    // Ad unit identifiers; the ones the scene data leaves empty come from the ad settings file.
    std::string BannerID;
    std::string InterstialID;
    std::string InterstialD2ID;
    std::string IntH;
    std::string IntH2;
    std::string rewadedVideoID;
    std::string rewardedvideoHID;
    std::string OpenAppID;

    AdSlot rewardedAd;
    AdSlot rewardedAD_Secondary;

  private:
    host::TimeSpan APPOPEN_TIMEOUT;
    host::DateTime appOpenExpireTime;
    AdSlot appOpenAd;

  public:
    AdSlot bannerView;
    AdSlot interstitialAd;
    AdSlot interstitialD2Ad;
    AdSlot rinterstitialAd;
    AdSlot r2interstitialAd;

  private:
    float deltaTime = 0;
    bool isShowingAppOpenAd = false;

  public:
    bool showFpsMeter;
    host::Ref<host::Text> statusText;

  private:
    Callback rewardedAdComplete;
    Callback secondaryRewardCompleted;

  public:
    GoogleAdMobController();
    GoogleAdMobController(const GoogleAdMobController& other);

    /// Start-up: pause-on-background, THIS, the request configuration, initialisation, app states.
    void onStart() override;
    void onDestroy() override;

    void RequestBannerAd();
    void RequestAndLoadInterstitialAd();
    void RequestAndLoadD2InterstitialAd();
    void RequestAndLoadRInterstitialAd();
    void RequestAndLoadR2InterstitialAd();
    void RequestAndLoadRewardedAd();
    void RequestAndLoadRewardedAd_Secondary();

    void ShowInterstitialAd();
    void ShowD2InterstitialAd();
    void ShowRInterstitialAd();
    void ShowR2InterstitialAd();
    void ShowRewardedInterstitialAd();
    /// Shows the primary rewarded advertisement, keeping the completion callback of the last show that
    /// gave one.
    void ShowRewardedAd();
    /// Shows the primary rewarded advertisement if it is loaded; its reward then runs completeCallBack.
    /// Otherwise runs notRewardeAvailable_call (when given) and logs that it is not ready.
    void ShowRewardedAd(Callback completeCallBack, Callback notRewardeAvailable_call = {});
    void showSecondaryRewardedAD(Callback completeCallBack, Callback notRewardeAvailable_call = {});

    /// Changes nothing: a banner is on screen from its load until HideBanner.
    void ShowBanner();
    void HideBanner();
    void DestroyBannerAd();
    void DestroyInterstitialAd();
    void DestroyD2InterstitialAd();
    void DestroyRInterstitialAd();
    void DestroyR2InterstitialAd();

    void OpenAdInspector();

    // App-open advertisements.
    /// Called by the network at every change, possibly on its own thread.
    void OnAppStateChanged(host::AppState state);
    [[nodiscard]] bool IsAppOpenAdAvailable() const;
    void RequestAndLoadAppOpenAd();
    void ShowAppOpenAd();

    static void describe(host::ClassBuilder& c);

  private:
    /// The texts and rules of one interstitial slot.
    struct InterstitialSlot;
    /// The texts of one rewarded slot.
    struct RewardedSlot;
    static const InterstitialSlot kInterstitial, kD2Interstitial, kSecondaryInterstitial, kH2Interstitial;
    static const RewardedSlot kRewarded, kSecondaryRewarded;

    void HandleInitCompleteAction(const host::InitializationStatus& initstatus);
    [[nodiscard]] host::AdRequest CreateAdRequest() const;
    void RequestCallAfterDelay();
    void PrintStatus(const std::string& message) const;
    void OnAppOpenAdLoad(AdSlot ad, std::optional<host::AdError> error);

    [[nodiscard]] host::AdNetwork& network() const;
    /// Fills the unit ids that the scene data left empty from the ad settings.
    void takeUnitsFromSettings();
    void requestInterstitial(const InterstitialSlot& slot);
    /// Shows the slot's advertisement if it is loaded; true if it asked for the show.
    bool showIfLoaded(const AdSlot& slot);
    void requestRewarded(const RewardedSlot& slot);
    void showRewarded(const RewardedSlot& slot, Callback completeCallBack, Callback notRewardeAvailable_call);
    /// Handlers of an advertisement that run `handle(controller)` on the main loop, as a handler of the
    /// controller, and only while both the controller and the advertisement are alive.
    template <class... Args, class F>
    [[nodiscard]] std::function<void(Args...)> onMainLoop(const AdSlot& ad, F handle);
    [[nodiscard]] host::AdListener interstitialListener(const InterstitialSlot& slot, const AdSlot& ad);
    [[nodiscard]] host::AdListener rewardedListener(const RewardedSlot& slot, const AdSlot& ad);
    [[nodiscard]] host::AdListener bannerListener(const AdSlot& ad);
    [[nodiscard]] host::AdListener appOpenListener(const AdSlot& ad);
    /// The interstitial handlers' time-scale step: to 1 when below 1, or whenever it is not 1.
    void restoreTimeScale(bool onlyWhenBelowOne);
    /// Closing and failing to present an app-open advertisement.
    void endAppOpenAd();

    int appStateListener_ = 0;
};
