/*
 * Requests, shows and retires advertisements kept in slots. Constant tables of member pointers let
 * one request function and one listener builder serve all interstitial slots, and another pair
 * both rewarded slots. Network events may arrive on another thread, so onMainLoop and Reach queue
 * the controller's work for the main loop and drop it if the controller is gone by then. onStart
 * registers the instance and fills the unit names before initialising the network, because
 * completion requests a banner and an interstitial. A return to the foreground shows a stored
 * app-open advertisement or requests one for later.
 */
#include "consent_ads/google_admob_controller.h"

#include "host/ads/ad_service.h"
#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/platform/number_text.h"
#include "host/platform/platform.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(GoogleAdMobController)

void GoogleAdMobController::describe(host::ClassBuilder& c) {
    using G = GoogleAdMobController;
    c.field<&G::BannerID>("BannerID");
    c.field<&G::InterstialID>("InterstialID");
    c.field<&G::InterstialD2ID>("InterstialD2ID");
    c.field<&G::IntH>("IntH");
    c.field<&G::IntH2>("IntH2");
    c.field<&G::rewadedVideoID>("rewadedVideoID");
    c.field<&G::rewardedvideoHID>("rewardedvideoHID");
    c.field<&G::OpenAppID>("OpenAppID");
    c.field<&G::rewardedAd>("rewardedAd");
    c.field<&G::rewardedAD_Secondary>("rewardedAD_Secondary");
    c.privateField<&G::APPOPEN_TIMEOUT>("APPOPEN_TIMEOUT");
    c.privateField<&G::appOpenExpireTime>("appOpenExpireTime");
    c.privateField<&G::appOpenAd>("appOpenAd");
    c.field<&G::bannerView>("bannerView");
    c.field<&G::interstitialAd>("interstitialAd");
    c.field<&G::interstitialD2Ad>("interstitialD2Ad");
    c.field<&G::rinterstitialAd>("rinterstitialAd");
    c.field<&G::r2interstitialAd>("r2interstitialAd");
    c.privateField<&G::deltaTime>("deltaTime");
    c.privateField<&G::isShowingAppOpenAd>("isShowingAppOpenAd");
    c.field<&G::showFpsMeter>("showFpsMeter");
    c.field<&G::statusText>("statusText");
    c.privateField<&G::rewardedAdComplete>("rewardedAdComplete");
    c.privateField<&G::secondaryRewardCompleted>("secondaryRewardCompleted");

    c.operation<&G::RequestBannerAd>("RequestBannerAd");
    c.operation<&G::RequestAndLoadInterstitialAd>("RequestAndLoadInterstitialAd");
    c.operation<&G::RequestAndLoadD2InterstitialAd>("RequestAndLoadD2InterstitialAd");
    c.operation<&G::RequestAndLoadRInterstitialAd>("RequestAndLoadRInterstitialAd");
    c.operation<&G::RequestAndLoadR2InterstitialAd>("RequestAndLoadR2InterstitialAd");
    c.operation<&G::RequestAndLoadRewardedAd>("RequestAndLoadRewardedAd");
    c.operation<&G::RequestAndLoadRewardedAd_Secondary>("RequestAndLoadRewardedAd_Secondary");
    c.operation<&G::ShowInterstitialAd>("ShowInterstitialAd");
    c.operation<&G::ShowD2InterstitialAd>("ShowD2InterstitialAd");
    c.operation<&G::ShowRInterstitialAd>("ShowRInterstitialAd");
    c.operation<&G::ShowR2InterstitialAd>("ShowR2InterstitialAd");
    c.operation<&G::ShowRewardedInterstitialAd>("ShowRewardedInterstitialAd");
    // The cast selects the overload without parameters; the one taking two callbacks is not
    // registered here.
    c.operation<static_cast<void (G::*)()>(&G::ShowRewardedAd)>("ShowRewardedAd");
    c.operation<&G::ShowBanner>("ShowBanner");
    c.operation<&G::HideBanner>("HideBanner");
    c.operation<&G::DestroyBannerAd>("DestroyBannerAd");
    c.operation<&G::DestroyInterstitialAd>("DestroyInterstitialAd");
    c.operation<&G::DestroyD2InterstitialAd>("DestroyD2InterstitialAd");
    c.operation<&G::DestroyRInterstitialAd>("DestroyRInterstitialAd");
    c.operation<&G::DestroyR2InterstitialAd>("DestroyR2InterstitialAd");
    c.operation<&G::RequestCallAfterDelay>("RequestCallAfterDelay");
    c.operation<&G::OpenAdInspector>("OpenAdInspector");
    c.operation<&G::RequestAndLoadAppOpenAd>("RequestAndLoadAppOpenAd");
    c.operation<&G::ShowAppOpenAd>("ShowAppOpenAd");
}

// The timeout is in seconds: 4 * 60 * 60 = 14400, so an app-open advertisement counts as usable
// for four hours after its load is handled.
GoogleAdMobController::GoogleAdMobController() : APPOPEN_TIMEOUT{4 * 60 * 60}, showFpsMeter(true) {}

// A copy carries the configuration, never the advertisements of the original's slots.
GoogleAdMobController::GoogleAdMobController(const GoogleAdMobController& other)
    : host::Component(other), BannerID(other.BannerID), InterstialID(other.InterstialID),
      InterstialD2ID(other.InterstialD2ID), IntH(other.IntH), IntH2(other.IntH2),
      rewadedVideoID(other.rewadedVideoID), rewardedvideoHID(other.rewardedvideoHID),
      OpenAppID(other.OpenAppID), APPOPEN_TIMEOUT(other.APPOPEN_TIMEOUT), showFpsMeter(other.showFpsMeter),
      statusText(other.statusText) {}

// ---- slots --------------------------------------------------------------------------------------------

namespace {
/// What an interstitial slot does when its show fails, after the time-scale step.
enum class After { Nothing, ShowAgainIfLoaded, ShowH2IfLoaded, RequestAgain };
} // namespace

// Member pointers tell the shared functions which slot and unit field to use on a given
// controller. Listeners keep the address of an entry, not a copy, so an entry must outlive the
// advertisements requested through it; the constants below do, being static.
struct GoogleAdMobController::InterstitialSlot {
    AdSlot GoogleAdMobController::*slot;
    std::string GoogleAdMobController::*unit;
    const char* name; // "Interstitial ad", the start of every log line of the slot
    // Passed to restoreTimeScale. With true, a scale of 0 goes to 1 but a scale of 2 is left as it
    // is; with false, both go to 1.
    bool timeScaleOnlyBelowOne;
    // Read only when a show fails. A failed load restores the time scale and logs, and takes no
    // further step.
    After afterFailedShow;
};

struct GoogleAdMobController::RewardedSlot {
    AdSlot GoogleAdMobController::*slot;
    std::string GoogleAdMobController::*unit;
    // The field whose callback runs when the reward is earned. Each slot has its own, so a show of
    // one does not replace the callback waiting for the other.
    Callback GoogleAdMobController::*completed;
    // These are whole log texts rather than a name with shared endings, because the wording
    // differs between the two slots. failedToShow and earned end in a space, as the error message
    // or the amount is appended to them.
    const char* requesting;
    const char* loaded;
    const char* failedToLoad;
    const char* opening;
    const char* failedToShow;
    const char* closed;
    const char* earned;
    const char* impression;
    const char* paid;
};

using G = GoogleAdMobController;

const GoogleAdMobController::InterstitialSlot GoogleAdMobController::kInterstitial{
    &G::interstitialAd, &G::InterstialID, "Interstitial ad", true, After::Nothing};
// After a failed show the same advertisement is shown again, but only if it still reports itself
// loaded.
const GoogleAdMobController::InterstitialSlot GoogleAdMobController::kD2Interstitial{
    &G::interstitialD2Ad, &G::InterstialD2ID, "D2 Interstitial ad", true, After::ShowAgainIfLoaded};
// This slot and the next form a chain: a failed show here tries the H2 slot, and a failed show
// there requests a new H2 advertisement without showing it.
const GoogleAdMobController::InterstitialSlot GoogleAdMobController::kSecondaryInterstitial{
    &G::rinterstitialAd, &G::IntH, "Secondary_Interstitial ad", false, After::ShowH2IfLoaded};
const GoogleAdMobController::InterstitialSlot GoogleAdMobController::kH2Interstitial{
    &G::r2interstitialAd, &G::IntH2, "H2_Interstitial ad", false, After::RequestAgain};

const GoogleAdMobController::RewardedSlot GoogleAdMobController::kRewarded{
    &G::rewardedAd,
    &G::rewadedVideoID,
    &G::rewardedAdComplete,
    "Requesting Rewarded ad.",
    "Reward ad loaded.",
    "Reward ad failed to load.",
    "Reward ad opening.",
    "Reward ad failed to show with error: ",
    "Reward ad closed.",
    "User earned Reward ad reward: ",
    "Reward ad recorded an impression.",
    "Rewarded ad received a paid event."};
const GoogleAdMobController::RewardedSlot GoogleAdMobController::kSecondaryRewarded{
    &G::rewardedAD_Secondary,          &G::rewardedvideoHID,
    &G::secondaryRewardCompleted,      "Requesting Secondary_Reward ad.",
    "Secondary_Reward ad loaded.",     "Secondary_Reward failed to load.",
    "Secondary_Reward opening.",       "Secondary_Reward failed to show with error: ",
    "Secondary_Reward closed.",        "User earned Secondary_Reward reward: ",
    "Secondary_Reward an impression.", "Secondary_Reward received a paid event."};

namespace {

/// "{0} (currency: {1}, value: {2}", the paid line of every slot.
std::string paidLine(const char* what, const host::AdValue& value) {
    return std::string(what) + " (currency: " + value.currencyCode +
           ", value: " + std::to_string(value.value);
}

/// A reward amount in its shortest round-trip form: 10, 2.5.
std::string amountText(double amount) {
    return host::shortestText(amount);
}

/// Start-up and the network's callbacks outlive no one: they hold a handle to the controller, and the log
/// and network they use, never the controller itself.
struct Reach {
    // A handle rather than a pointer, because a callback can outlive the controller. The log and
    // the network are reached directly, so a line can still be written after the controller is
    // gone.
    host::Ref<GoogleAdMobController> self;
    host::Log* log;
    host::AdNetwork* network;

    /// Runs `work(controller)` on the main loop as a handler of the controller, if it is still there.
    template <class F> void onMainLoop(F work) const {
        // The queued work holds its own copy of the handle and resolves it only when it runs, so a
        // controller destroyed while the work was waiting is noticed and the work is skipped.
        network->runOnMainLoop([self = self, work = std::move(work)] {
            GoogleAdMobController* c = self.get();
            if (c) c->world().runAs(*c, [&] { work(*c); });
        });
    }

    /// The network's initialisation completed: the line at once, the first requests on the main loop.
    void initComplete() const {
        log->write("Initialization complete.");
        // The requests replace slot contents, so they wait for the main loop, while the log line
        // above does not need the controller at all.
        onMainLoop([](GoogleAdMobController& c) {
            c.RequestBannerAd();
            c.RequestAndLoadInterstitialAd();
        });
    }

    /// The line at once, on whatever thread reports; a return to the foreground shows on the main loop.
    void appStateChanged(host::AppState state) const {
        log->write(std::string("App State is ") + host::appStateName(state));
        // The state is captured by value because the work runs later. Changes other than a return
        // to the foreground are only logged.
        onMainLoop([state](GoogleAdMobController& c) {
            if (state == host::AppState::Foreground) c.ShowAppOpenAd();
        });
    }
};

} // namespace

// Wraps a handler as a listener callback for one advertisement. When the network reports, the
// callback queues the handler with copies of the arguments; on the main loop the handler runs only
// if the controller still exists and the advertisement has not been destroyed meanwhile.
template <class... Args, class F>
std::function<void(Args...)> GoogleAdMobController::onMainLoop(const AdSlot& ad, F handle) {
    // The advertisement is held weakly because this callback goes into that advertisement's own
    // listener; a shared pointer here could form a cycle that keeps it alive for good.
    return [network = &network(), self = host::Ref<GoogleAdMobController>(this),
            weak = std::weak_ptr<host::Ad>(ad), handle](Args... args) {
        std::shared_ptr<host::Ad> event = weak.lock();
        if (!event) return;
        // From here the shared pointer keeps the advertisement alive until the handler has
        // finished, even if the handler empties or refills the slot. The arguments are stored
        // decayed, as values, since a reference such as const AdError& may be dangling once the
        // main loop gets to it.
        network->runOnMainLoop([self, event, handle, ... values = std::decay_t<Args>(args)] {
            GoogleAdMobController* c = self.get();
            // An advertisement destroyed since the network reported reaches no handler.
            if (!c || event->isDestroyed()) return;
            c->world().runAs(*c, [&] { handle(*c, values...); });
        });
    };
}

host::AdNetwork& GoogleAdMobController::network() const {
    return world().ads().network();
}

void GoogleAdMobController::PrintStatus(const std::string& message) const {
    world().log().write(message);
}

void GoogleAdMobController::restoreTimeScale(bool onlyWhenBelowOne) {
    // Restores normal speed. The narrow form acts only on a slowed or paused game and so leaves a
    // faster scale alone: 0.5 becomes 1 in both forms, 1.5 only in the wide one. A scale that is
    // already 1 is not written again.
    host::Time& time = world().time();
    if (onlyWhenBelowOne ? time.timeScale() < 1 : time.timeScale() != 1) time.setTimeScale(1);
}

host::AdRequest GoogleAdMobController::CreateAdRequest() const {
    return host::AdRequest{{world().ads().settings().requestKeyword}};
}

// ---- start-up -----------------------------------------------------------------------------------------

GoogleAdMobController* GoogleAdMobController::THIS(const host::WorldApi& world) {
    return world.singleton<GoogleAdMobController>();
}

void GoogleAdMobController::onStart() {
    // This comes before the check for a registered instance, so a second controller applies it too
    // before it is removed.
    network().setPauseOnBackground(true);
    // The first controller to start wins. A later one, for example from a scene loaded again,
    // destroys its own object and returns before it has registered, requested or listened to
    // anything.
    if (THIS(world())) {
        // Only the registered instance holds slots and hears the network.
        world().destroy(object());
        return;
    }
    // Registering and keeping the object across loads go together: the slots and the network
    // listener then survive a scene change, and controllers in later scenes find this one through
    // THIS.
    world().setSingleton(*this);
    object().keepAcrossLoads();
    // Must come before initialize, because the completion handler requests advertisements with
    // these unit names.
    takeUnitsFromSettings();

    host::RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = host::AudienceTag::Unspecified;
    configuration.testDeviceIds = world().ads().settings().testDeviceIds;
    // Set before initialize so that the configuration is in place for the first requests, which
    // follow completion.
    network().setRequestConfiguration(configuration);

    const Reach reach{host::Ref<GoogleAdMobController>(this), &world().log(), &network()};
    network().initialize([reach](const host::InitializationStatus& status) {
        (void)status; // not read
        reach.initComplete();
    });
    // The network may report from its own thread, and the controller may be gone by then: these hold a
    // handle to it, never the controller itself.
    appStateListener_ =
        network().addAppStateListener([reach](host::AppState state) { reach.appStateChanged(state); });
}

void GoogleAdMobController::onDestroy() {
    // Zero stands for no listener. An instance that left onStart early never added one, so the
    // check keeps its destruction from touching the registered controller's listener.
    if (appStateListener_ != 0) network().removeAppStateListener(appStateListener_);
    appStateListener_ = 0;
}

void GoogleAdMobController::takeUnitsFromSettings() {
    const host::AdSettings& settings = world().ads().settings();
    // Pairs each unit field with the key it has in the settings. A new unit needs an entry here,
    // or its field stays empty unless it was set on the component.
    const std::pair<std::string GoogleAdMobController::*, const char*> units[] = {
        {&G::BannerID, "BannerID"},
        {&G::InterstialID, "InterstialID"},
        {&G::InterstialD2ID, "InterstialD2ID"},
        {&G::IntH, "IntH"},
        {&G::IntH2, "IntH2"},
        {&G::rewadedVideoID, "rewadedVideoID"},
        {&G::rewardedvideoHID, "rewardedvideoHID"},
        {&G::OpenAppID, "OpenAppID"}};
    // Only empty fields are filled, so a unit set on the component takes precedence over the one
    // in the settings.
    for (const auto& [field, name] : units)
        if ((this->*field).empty()) this->*field = settings.unit(name);
}

void GoogleAdMobController::HandleInitCompleteAction(const host::InitializationStatus& initstatus) {
    (void)initstatus;
    // Takes the same path as the callback given to initialize in onStart, so the line is written
    // at once and the two requests still wait for the main loop.
    Reach{host::Ref<GoogleAdMobController>(this), &world().log(), &network()}.initComplete();
}

void GoogleAdMobController::RequestCallAfterDelay() {
    // Fills only slots that hold no object. An advertisement that is still loading counts as
    // present, so calling this again does not restart its load.
    if (!interstitialAd) RequestAndLoadInterstitialAd();
    if (!bannerView) RequestBannerAd();
}

// ---- banner -------------------------------------------------------------------------------------------

void GoogleAdMobController::RequestBannerAd() {
    PrintStatus("Requesting Banner ad.");
    // Destroying the old banner before replacing it also silences it: events of it still queued
    // find isDestroyed true and are dropped.
    if (bannerView) bannerView->destroy();
    bannerView = network().createBanner(BannerID, host::BannerSize::SmartBanner, host::AdPosition::Top);
    // The listener goes on before load, so that an early result, including an immediate failure,
    // is not missed.
    bannerView->setListener(bannerListener(bannerView));
    bannerView->load(CreateAdRequest());
}

// The banner's events are only logged. Unlike the interstitial handlers they leave the time scale
// alone and start no new request when a load fails.
host::AdListener GoogleAdMobController::bannerListener(const AdSlot& ad) {
    host::AdListener l;
    l.loaded = onMainLoop<>(ad, [](GoogleAdMobController& c) { c.PrintStatus("Banner ad loaded."); });
    l.failedToLoad =
        onMainLoop<const host::AdError&>(ad, [](GoogleAdMobController& c, const host::AdError& e) {
            c.PrintStatus("Banner ad failed to load with error: " + e.message);
        });
    l.opened = onMainLoop<>(ad, [](GoogleAdMobController& c) { c.PrintStatus("Banner ad opening."); });
    l.closed = onMainLoop<>(ad, [](GoogleAdMobController& c) { c.PrintStatus("Banner ad closed."); });
    l.paid = onMainLoop<const host::AdValue&>(ad, [](GoogleAdMobController& c, const host::AdValue& v) {
        c.PrintStatus(paidLine("Banner ad received a paid event.", v));
    });
    return l;
}

void GoogleAdMobController::ShowBanner() {}

void GoogleAdMobController::HideBanner() {
    if (bannerView) bannerView->hide();
}

void GoogleAdMobController::DestroyBannerAd() {
    // The slot keeps pointing at the destroyed banner, so RequestCallAfterDelay treats it as
    // filled; RequestBannerAd is the call that puts a new one there.
    if (bannerView) bannerView->destroy();
}

// ---- interstitials ------------------------------------------------------------------------------------

void GoogleAdMobController::requestInterstitial(const InterstitialSlot& slot) {
    PrintStatus(std::string("Requesting ") + slot.name + ".");
    // A reference to the slot itself, so the assignment below stores the new advertisement in the
    // controller.
    AdSlot& ad = this->*slot.slot;
    // Without this the old advertisement's late events could still be handled, and a late close,
    // for example, would change the time scale.
    if (ad) ad->destroy();
    ad = network().createInterstitial(this->*slot.unit);
    ad->setListener(interstitialListener(slot, ad));
    ad->load(CreateAdRequest());
}

// Builds the handlers for one advertisement of a slot. The ways a show or load can end (closed,
// failed to load, failed to show) restore the time scale first, so a game paused for the
// advertisement does not stay paused.
host::AdListener GoogleAdMobController::interstitialListener(const InterstitialSlot& slot, const AdSlot& ad) {
    const InterstitialSlot* s = &slot;
    // Joins the slot's name and an ending: for the D2 slot, line(" closed.") gives "D2
    // Interstitial ad closed.". The pointer is captured by value, so the copies inside the
    // handlers do not refer to this function's locals.
    const auto line = [s](const char* rest) { return std::string(s->name) + rest; };
    host::AdListener l;
    l.loaded = onMainLoop<>(ad, [line](GoogleAdMobController& c) { c.PrintStatus(line(" loaded.")); });
    l.failedToLoad =
        onMainLoop<const host::AdError&>(ad, [s, line](GoogleAdMobController& c, const host::AdError& e) {
            c.restoreTimeScale(s->timeScaleOnlyBelowOne);
            c.PrintStatus(line(" failed to load with error: ") + e.message);
        });
    l.opened = onMainLoop<>(ad, [line](GoogleAdMobController& c) { c.PrintStatus(line(" opening.")); });
    l.closed = onMainLoop<>(ad, [s, line](GoogleAdMobController& c) {
        c.restoreTimeScale(s->timeScaleOnlyBelowOne);
        c.PrintStatus(line(" closed."));
    });
    l.impression = onMainLoop<>(
        ad, [line](GoogleAdMobController& c) { c.PrintStatus(line(" recorded an impression.")); });
    l.failedToShow =
        onMainLoop<const host::AdError&>(ad, [s, line](GoogleAdMobController& c, const host::AdError&) {
            // Comes before the follow-up step, so that a fallback advertisement starts from normal
            // speed.
            c.restoreTimeScale(s->timeScaleOnlyBelowOne);
            if (s->afterFailedShow == After::ShowH2IfLoaded) (void)c.showIfLoaded(c.r2interstitialAd);
            c.PrintStatus(line(" failed to show."));
            // The loaded check also ends the repetition: each failed show comes back to this
            // handler, and the next try is made only while the advertisement reports itself
            // loaded.
            if (s->afterFailedShow == After::ShowAgainIfLoaded) (void)c.showIfLoaded(c.*s->slot);
            // The request destroys and replaces the very advertisement whose event is being
            // handled. That works because the queued event holds a shared pointer to it until the
            // handler returns.
            if (s->afterFailedShow == After::RequestAgain) c.requestInterstitial(*s);
        });
    l.paid = onMainLoop<const host::AdValue&>(ad, [line](GoogleAdMobController& c, const host::AdValue& v) {
        c.PrintStatus(paidLine(line(" received a paid event.").c_str(), v));
    });
    return l;
}

// Returns false for an empty slot or one not yet loaded, and true once show has been called. True
// does not mean the advertisement appeared; a failure is reported later through failedToShow.
bool GoogleAdMobController::showIfLoaded(const AdSlot& slot) {
    if (!slot || !slot->isLoaded()) return false;
    slot->show();
    return true;
}

void GoogleAdMobController::RequestAndLoadInterstitialAd() {
    requestInterstitial(kInterstitial);
}

void GoogleAdMobController::RequestAndLoadD2InterstitialAd() {
    requestInterstitial(kD2Interstitial);
}

void GoogleAdMobController::RequestAndLoadRInterstitialAd() {
    requestInterstitial(kSecondaryInterstitial);
}

void GoogleAdMobController::RequestAndLoadR2InterstitialAd() {
    requestInterstitial(kH2Interstitial);
}

// Tries the main slot, then the secondary one. Whenever the main slot was not ready, a new main
// advertisement is requested, even if the secondary one was shown in its place, so that a later
// call can find it loaded.
void GoogleAdMobController::ShowInterstitialAd() {
    if (showIfLoaded(interstitialAd)) return;
    if (rinterstitialAd && rinterstitialAd->isLoaded()) ShowRInterstitialAd();
    PrintStatus("Interstitial ad is not ready yet.");
    RequestAndLoadInterstitialAd();
}

void GoogleAdMobController::ShowD2InterstitialAd() {
    // The caller gets no fallback in this case: the request only prepares the slot for a later
    // call.
    if (!showIfLoaded(interstitialD2Ad)) RequestAndLoadD2InterstitialAd();
}

void GoogleAdMobController::ShowRInterstitialAd() {
    // Only logs when nothing is loaded. This slot is filled by RequestAndLoadRInterstitialAd,
    // which has to be called separately.
    if (!showIfLoaded(rinterstitialAd)) PrintStatus("Secondary_Interstitial ad is not ready yet.");
}

void GoogleAdMobController::ShowR2InterstitialAd() {
    if (showIfLoaded(r2interstitialAd)) return;
    PrintStatus("H2_Interstitial ad is not ready yet.");
    RequestAndLoadR2InterstitialAd();
}

void GoogleAdMobController::ShowRewardedInterstitialAd() {
    // Works on the slot that ShowRInterstitialAd uses, so its listener, time-scale rule and H2
    // fallback apply. That listener has no reward handler, so no completion callback runs.
    if (rinterstitialAd)
        rinterstitialAd->show();
    else
        PrintStatus("Secondary_Interstitial ad is not ready yet.");
}

void GoogleAdMobController::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->destroy();
}

void GoogleAdMobController::DestroyD2InterstitialAd() {
    if (interstitialD2Ad) interstitialD2Ad->destroy();
}

void GoogleAdMobController::DestroyRInterstitialAd() {
    if (rinterstitialAd) rinterstitialAd->destroy();
}

void GoogleAdMobController::DestroyR2InterstitialAd() {
    if (r2interstitialAd) r2interstitialAd->destroy();
}

// ---- rewarded -----------------------------------------------------------------------------------------

void GoogleAdMobController::requestRewarded(const RewardedSlot& slot) {
    PrintStatus(slot.requesting);
    // The previous object is dropped, not destroyed: its events are still heard.
    AdSlot& ad = this->*slot.slot;
    // The handlers hold an advertisement weakly, so the replaced one's events arrive only while
    // something besides this slot still owns it.
    ad = network().createRewarded(this->*slot.unit);
    ad->setListener(rewardedListener(slot, ad));
    ad->load(CreateAdRequest());
}

// Builds the handlers for one rewarded advertisement. They log and, when a reward is earned, run
// the slot's completion callback; they neither change the time scale nor request a replacement
// after a close or a failure.
host::AdListener GoogleAdMobController::rewardedListener(const RewardedSlot& slot, const AdSlot& ad) {
    const RewardedSlot* s = &slot;
    host::AdListener l;
    l.loaded = onMainLoop<>(ad, [s](GoogleAdMobController& c) { c.PrintStatus(s->loaded); });
    l.failedToLoad = onMainLoop<const host::AdError&>(
        ad, [s](GoogleAdMobController& c, const host::AdError&) { c.PrintStatus(s->failedToLoad); });
    l.opened = onMainLoop<>(ad, [s](GoogleAdMobController& c) { c.PrintStatus(s->opening); });
    l.failedToShow =
        onMainLoop<const host::AdError&>(ad, [s](GoogleAdMobController& c, const host::AdError& e) {
            c.PrintStatus(s->failedToShow + e.message);
        });
    l.closed = onMainLoop<>(ad, [s](GoogleAdMobController& c) { c.PrintStatus(s->closed); });
    l.rewardEarned =
        onMainLoop<const host::Reward&>(ad, [s](GoogleAdMobController& c, const host::Reward& r) {
            c.PrintStatus(s->earned + amountText(r.amount));
            // A copy: the callback may start another show, which replaces the stored one.
            const Callback completed = c.*s->completed;
            // The callback may be empty, and calling an empty std::function would throw. It runs
            // when the reward is earned, not when the advertisement closes.
            if (completed) completed();
        });
    l.impression = onMainLoop<>(ad, [s](GoogleAdMobController& c) { c.PrintStatus(s->impression); });
    l.paid = onMainLoop<const host::AdValue&>(
        ad, [s](GoogleAdMobController& c, const host::AdValue& v) { c.PrintStatus(paidLine(s->paid, v)); });
    return l;
}

void GoogleAdMobController::RequestAndLoadRewardedAd() {
    requestRewarded(kRewarded);
}

void GoogleAdMobController::RequestAndLoadRewardedAd_Secondary() {
    requestRewarded(kSecondaryRewarded);
}

void GoogleAdMobController::ShowRewardedAd() {
    if (rewardedAd)
        rewardedAd->show();
    else
        PrintStatus("Rewarded ad is not ready yet.");
}

// Exactly one of two things happens: a loaded advertisement is shown and completeCallBack is kept
// for the reward event, or notRewardeAvailable_call runs before this returns and completeCallBack
// is discarded. No new advertisement is requested in either case.
void GoogleAdMobController::showRewarded(const RewardedSlot& slot, Callback completeCallBack,
                                         Callback notRewardeAvailable_call) {
    const AdSlot& ad = this->*slot.slot;
    if (ad && ad->isLoaded()) {
        // Stored before show, so the callback is in place when the reward is reported. The
        // previous one is replaced only here, so an unsuccessful call leaves it untouched.
        this->*slot.completed = std::move(completeCallBack);
        ad->show();
        return;
    }
    if (notRewardeAvailable_call) notRewardeAvailable_call();
    PrintStatus("Rewarded ad is not ready yet.");
}

void GoogleAdMobController::ShowRewardedAd(Callback completeCallBack, Callback notRewardeAvailable_call) {
    showRewarded(kRewarded, std::move(completeCallBack), std::move(notRewardeAvailable_call));
}

void GoogleAdMobController::showSecondaryRewardedAD(Callback completeCallBack,
                                                    Callback notRewardeAvailable_call) {
    showRewarded(kSecondaryRewarded, std::move(completeCallBack), std::move(notRewardeAvailable_call));
}

// ---- the ad inspector ---------------------------------------------------------------------------------

void GoogleAdMobController::OpenAdInspector() {
    PrintStatus("Open ad Inspector.");
    // The callback captures the log rather than the controller, because the inspector may report
    // after the controller is gone. An empty error means that it opened.
    host::Log* log = &world().log();
    network().openAdInspector([log](std::optional<host::AdError> error) {
        if (error)
            log->write("ad Inspector failed to open with error: " + error->message);
        else
            log->write("Ad Inspector opened successfully.");
    });
}

// ---- app-open advertisements --------------------------------------------------------------------------

void GoogleAdMobController::OnAppStateChanged(host::AppState state) {
    // Does what the registered listener does: logs at once, and for the foreground queues
    // ShowAppOpenAd on the main loop.
    Reach{host::Ref<GoogleAdMobController>(this), &world().log(), &network()}.appStateChanged(state);
}

// Needs an advertisement that is held, not being shown and not expired. The limit itself is
// excluded: with the default timeout, one whose load was handled at second 1000 expires at 15400,
// so it is usable at 15399 but not at 15400. An unset expiry time also means unavailable.
bool GoogleAdMobController::IsAppOpenAdAvailable() const {
    return !isShowingAppOpenAd && appOpenAd && appOpenExpireTime.epochSeconds &&
           world().platform().clock.nowSeconds() < *appOpenExpireTime.epochSeconds;
}

void GoogleAdMobController::RequestAndLoadAppOpenAd() {
    PrintStatus("Requesting App Open ad.");
    const Reach reach{host::Ref<GoogleAdMobController>(this), &world().log(), &network()};
    // The result is captured by value and passed to OnAppOpenAdLoad on the main loop, so the slot
    // and its expiry time are written only there. If the controller is gone, the result is
    // dropped.
    network().loadAppOpen(OpenAppID, host::ScreenOrientation::Portrait, CreateAdRequest(),
                          [reach](std::shared_ptr<host::Ad> ad, std::optional<host::AdError> error) {
                              reach.onMainLoop(
                                  [ad, error](GoogleAdMobController& c) { c.OnAppOpenAdLoad(ad, error); });
                          });
}

void GoogleAdMobController::OnAppOpenAdLoad(AdSlot ad, std::optional<host::AdError> error) {
    // A failed load leaves the slot and its expiry time as they were, so an earlier advertisement
    // that is still valid can be shown.
    if (error) {
        PrintStatus("App Open ad failed to load with error: " + error->message);
        return;
    }
    PrintStatus("App Open ad loaded. Please background the app and return.");
    appOpenAd = std::move(ad);
    // Counted from the moment the result is handled here, not from the request. The advertisement
    // is only stored; showing it takes a later call of ShowAppOpenAd.
    appOpenExpireTime.epochSeconds = world().platform().clock.nowSeconds() + APPOPEN_TIMEOUT.seconds;
}

void GoogleAdMobController::ShowAppOpenAd() {
    // With nothing to show, this call only starts a load, and the user sees the result at the
    // earliest on a later return to the foreground.
    if (!IsAppOpenAdAvailable()) {
        RequestAndLoadAppOpenAd();
        return;
    }
    // Unlike the other kinds, this advertisement arrives already loaded, so its listener is needed
    // only from the show onwards.
    appOpenAd->setListener(appOpenListener(appOpenAd));
    // Set before show and cleared by endAppOpenAd, which both the close and the failed-show
    // handler call. If an ending skipped that call, IsAppOpenAdAvailable would stay false.
    isShowingAppOpenAd = true;
    appOpenAd->show();
}

host::AdListener GoogleAdMobController::appOpenListener(const AdSlot& ad) {
    host::AdListener l;
    l.closed = onMainLoop<>(ad, [](GoogleAdMobController& c) {
        c.PrintStatus("App Open ad dismissed.");
        c.endAppOpenAd();
    });
    l.failedToShow =
        onMainLoop<const host::AdError&>(ad, [](GoogleAdMobController& c, const host::AdError& e) {
            c.PrintStatus("App Open ad failed to present with error: " + e.message);
            c.endAppOpenAd();
        });
    l.opened = onMainLoop<>(ad, [](GoogleAdMobController& c) { c.PrintStatus("App Open ad opened."); });
    l.impression = onMainLoop<>(
        ad, [](GoogleAdMobController& c) { c.PrintStatus("App Open ad recorded an impression."); });
    l.paid = onMainLoop<const host::AdValue&>(ad, [](GoogleAdMobController& c, const host::AdValue& v) {
        c.PrintStatus(paidLine("App Open ad received a paid event.", v));
    });
    return l;
}

void GoogleAdMobController::endAppOpenAd() {
    // Cleared before the check for an empty slot, so the showing state ends even when there is
    // nothing left to destroy.
    isShowingAppOpenAd = false;
    if (!appOpenAd) return;
    // An app-open advertisement is used for one show. Destroying it drops its events that are
    // still queued, and emptying the slot makes the next ShowAppOpenAd request a new one, so the
    // old expiry time can stay.
    appOpenAd->destroy();
    appOpenAd.reset();
}
