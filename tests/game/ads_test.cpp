// The advertising controller and its network stand-in, played through sandbox-run on the scenes of
// tests/scenarios/ads: start-up, the fallbacks of the show operations, failed shows, rewards, the banner,
// app-open advertisements, the stand-in's fill, latency, failed shows and closing, and replays.

#include "session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using game_test::RunResult;
using game_test::Session;
using nlohmann::json;

namespace {

// Names the folder under tests/scenarios that play() opens a Session on; kScene is the scene its
// scripts start in.
constexpr const char* kScenario = "ads";
constexpr const char* kScene = "Ads";
// Path of the object that carries the controller. Scripts name it in `dump` lines, and slot()
// reads the controller's fields under it.
const std::string kAdMob = "/AdMob";
// Ends in a dot on purpose: a script line is made by adding a method name and a newline, so kCall
// + "HideBanner\n" gives one whole `call` line.
const std::string kCall = "call /AdMob GoogleAdMobController.";
// Tail of a paid-event log line. Traces are compared as whole strings, so the text stops just
// where the logged line stops, with no closing parenthesis. It is a plain pointer, so the text
// before it has to be a std::string for the + to compile.
const char* const kPaid = " (currency: USD, value: 1000";

/// The log lines and ad events after the first `world` event of the run (the script's marker), as
/// "TEXT" and "ad EVENT FORMAT UNIT".
std::vector<std::string> trace(const RunResult& run, bool afterMarker = true) {
    // Log lines and ad events go into one list in the order the run recorded them, which lets a
    // test check that an event came before or after a log line. With afterMarker false the whole
    // run is taken, start-up included.
    std::vector<std::string> out;
    bool on = !afterMarker;
    for (const json& e : run.events) {
        // The marker itself adds no line, since its kind is neither log nor ad. Later `world`
        // events change nothing: once on, the trace runs to the end.
        if (e["kind"] == "world") on = true;
        if (!on) continue;
        if (e["kind"] == "log") out.push_back(e["text"]);
        // A show that fails leaves no ad event, so in a trace it is seen by its log line alone.
        // The get calls throw if a field is not a string, which fails the test instead of
        // comparing a wrong text.
        if (e["kind"] == "ad")
            out.push_back("ad " + e["event"].get<std::string>() + " " + e["format"].get<std::string>() + " " +
                          e["unit"].get<std::string>());
    }
    return out;
}

// Runs the script in a Session of its own, so nothing carries over between two calls. The exit
// code is checked with EXPECT, not ASSERT, because a function that returns a value cannot use
// ASSERT; after a failed run the caller still goes on with whatever events there are.
RunResult play(const std::string& script) {
    Session s(kScenario);
    RunResult run = s.play(script, kScene);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run;
}

// Reads one controller field from the run's dump, so the tests that use it put `dump /AdMob` in
// their script; the values are those at the moment of that line. An empty slot compares equal to
// nullptr.
json slot(const RunResult& run, const std::string& name) {
    return run.field(kAdMob, "GoogleAdMobController", name);
}

// ---- start-up -------------------------------------------------------------------------------------------

TEST(AdController, StartUpFillsTheBannerAndTheMainInterstitial) {
    const RunResult run = play("frames 40\ndump /AdMob\n");
    // Both requests go out before either is answered, the banner first. The two "ad loaded" events
    // then stand together ahead of the controller's own lines, so the network records its answers
    // before the controller's callbacks log them.
    const std::vector<std::string> expected = {
        "ad settings: " SANDBOX_SOURCE_DIR "/tests/scenarios/ads/data/settings/ads.json not found; using the "
        "test ad units and test devices",
        "Initialization complete.",
        "Requesting Banner ad.",
        "ad load banner unit-banner",
        "Requesting Interstitial ad.",
        "ad load interstitial unit-main",
        "ad loaded banner unit-banner",
        "ad loaded interstitial unit-main",
        "Banner ad loaded.",
        std::string("Banner ad received a paid event.") + kPaid,
        "Interstitial ad loaded.",
    };
    EXPECT_EQ(trace(run, false), expected);
    EXPECT_EQ(slot(run, "OpenAppID"), "test-app-open")
        << "a unit the scene leaves empty comes from the settings";
    EXPECT_EQ(slot(run, "interstitialAd")["loaded"], true);
    EXPECT_EQ(slot(run, "bannerView")["unit"], "unit-banner");
    EXPECT_EQ(slot(run, "rinterstitialAd"), nullptr) << "only the banner and the main slot fill unasked";
    // In seconds: 4 * 60 * 60 = 14400, the limit that UsableForFourHoursAfterItLoaded tests from
    // both sides.
    EXPECT_EQ(slot(run, "APPOPEN_TIMEOUT"), 14400);
}

TEST(AdController, KeptAcrossLoadsWhileALaterInstanceRemovesItself) {
    // The three frames after the load give the next scene's own controller time to start and
    // remove itself before the count. The show call at the end then has to reach the interstitial
    // that was loaded in the first scene.
    const RunResult run = play("frames 40\nload Next\nframes 3\ncount /AdMob\ndump /AdMob\n"
                               "call /AdMob GoogleAdMobController.ShowInterstitialAd\nframes 1\n");
    EXPECT_EQ(run.count("/AdMob"), 1);
    EXPECT_EQ(slot(run, "BannerID"), "unit-banner") << "the first instance stays THIS";
    const std::vector<std::string> lines = run.logLines();
    // Counted over the whole run: a second line would mean that the later instance had also
    // started up the ad network.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Initialization complete."), 1);
    EXPECT_EQ(run.ofKind("ad").back()["event"], "show") << "its slots came along";
}

TEST(AdController, FrontDoesNothingWithoutAController) {
    // Before the first frame no controller has started.
    const RunResult run =
        play("call /Ads AdsController.CallInter\ncall /Ads AdsController.CallRewarded\n"
             "call /Ads AdsController.CallRewardeInter\ncall /Ads AdsController.HideBanner\n"
             "call /Ads AdsController.ShowBanner\ncall /AdMob GoogleAdMobController.HideBanner\n");
    EXPECT_TRUE(run.logLines().empty());
    EXPECT_TRUE(run.ofKind("ad").empty());
}

// ---- show operations ------------------------------------------------------------------------------------

TEST(AdController, ShowInterstitialFallsBackToTheSecondarySlotThenRequestsAgain) {
    // Each stage brings the slots into one state, and the show is then called right after the
    // marker, so the expected lines hold nothing of the stage. In the second case `ads nofill`
    // makes the main load fail, and `ads fill` is needed before the secondary request so that this
    // one succeeds.
    const struct {
        const char* name;
        std::string stage;
        std::vector<std::string> expected;
    } cases[] = {
        {"main loaded",
         "frames 40\n",
         {"ad show interstitial unit-main", "Interstitial ad opening.",
          "Interstitial ad recorded an impression.",
          std::string("Interstitial ad received a paid event.") + kPaid}},
        {"main failed, secondary loaded",
         "ads nofill\nframes 40\nads fill\n" + kCall + "RequestAndLoadRInterstitialAd\nframes 40\n",
         {"ad show interstitial unit-secondary", "Interstitial ad is not ready yet.",
          "Requesting Interstitial ad.", "ad destroy interstitial unit-main",
          "ad load interstitial unit-main", "Secondary_Interstitial ad opening.",
          "Secondary_Interstitial ad recorded an impression.",
          std::string("Secondary_Interstitial ad received a paid event.") + kPaid}},
        {"main still loading",
         "frames 5\n",
         {"Interstitial ad is not ready yet.", "Requesting Interstitial ad.",
          "ad destroy interstitial unit-main", "ad load interstitial unit-main"}},
    };
    for (const auto& c : cases) {
        // The one frame after the call is needed for the opening, impression and paid lines, which
        // come after the call has returned. That is why, in the second case, the lines of the new
        // main request stand before "Secondary_Interstitial ad opening."
        const RunResult run = play(c.stage + "world\n" + kCall + "ShowInterstitialAd\nframes 1\n");
        EXPECT_EQ(trace(run), c.expected) << c.name;
    }
}

TEST(AdController, SecondShowBeforeTheLoadDestroysThePendingInterstitial) {
    // After the close, the shown object is still in the main slot. The first show after the marker
    // therefore destroys that object and requests a new one; the second, two frames later,
    // destroys the request still waiting. The last 40 frames are long enough for both to be
    // answered, so a single "ad loaded" proves that the destroyed one stays silent.
    const RunResult run =
        play("frames 40\n" + kCall + "ShowInterstitialAd\nads close\nframes 2\nworld\n" + kCall +
             "ShowInterstitialAd\nframes 2\n" + kCall + "ShowInterstitialAd\nframes 40\n");
    const std::vector<std::string> expected = {
        "Interstitial ad is not ready yet.", "Requesting Interstitial ad.",
        "ad destroy interstitial unit-main", "ad load interstitial unit-main",
        "Interstitial ad is not ready yet.", "Requesting Interstitial ad.",
        "ad destroy interstitial unit-main", "ad load interstitial unit-main",
        "ad loaded interstitial unit-main",  "Interstitial ad loaded."};
    EXPECT_EQ(trace(run), expected) << "the destroyed request is never answered";
}

TEST(AdController, AnInterstitialClosedDuringSlowMotionPutsTimeBackToNormal) {
    // A flight's start slows time to 0.5; the main slot's closing sets it to 1 when it is below 1.
    const RunResult run = play("frames 40\nset /Flight ObjLerp.canLerp true\nframes 1\nworld\n" + kCall +
                               "ShowInterstitialAd\nframes 2\nworld\nads close\nframes 1\nworld\n");
    const auto worlds = run.ofKind("world");
    // An ASSERT, because the lines below index the three samples.
    ASSERT_EQ(worlds.size(), 3u);
    EXPECT_EQ(worlds[0]["timeScale"], 0.5);
    EXPECT_EQ(worlds[1]["timeScale"], 0.5) << "showing leaves it";
    EXPECT_EQ(worlds[2]["timeScale"], 1.0);
}

TEST(AdController, D2SlotIsRequestedByItsShowAndShownOnceLoaded) {
    // The first show finds the slot empty and only requests. Loading does not bring the
    // advertisement up by itself: it takes the second call, after the 40 frames, to show it.
    const RunResult run = play("frames 40\nworld\n" + kCall + "ShowD2InterstitialAd\nframes 40\n" + kCall +
                               "ShowD2InterstitialAd\nframes 1\n");
    const std::vector<std::string> expected = {"Requesting D2 Interstitial ad.",
                                               "ad load interstitial unit-d2",
                                               "ad loaded interstitial unit-d2",
                                               "D2 Interstitial ad loaded.",
                                               "ad show interstitial unit-d2",
                                               "D2 Interstitial ad opening.",
                                               "D2 Interstitial ad recorded an impression.",
                                               std::string("D2 Interstitial ad received a paid event.") +
                                                   kPaid};
    EXPECT_EQ(trace(run), expected);
}

TEST(AdController, SecondaryInterstitialShownOnceIsNeverReadyAgainNorRequested) {
    // Unlike the main slot, this one does not request again when its show finds nothing ready: two
    // calls give two lines and no "ad load". It has to be filled by an explicit
    // RequestAndLoadRInterstitialAd, as at the start of the script.
    const RunResult run =
        play("frames 40\n" + kCall + "RequestAndLoadRInterstitialAd\nframes 40\n" + kCall +
             "ShowRInterstitialAd\nads close\nframes 2\nworld\n" + kCall + "ShowRInterstitialAd\nframes 1\n" +
             kCall + "ShowRInterstitialAd\nframes 1\ndump /AdMob\n");
    const std::vector<std::string> expected = {"Secondary_Interstitial ad is not ready yet.",
                                               "Secondary_Interstitial ad is not ready yet."};
    EXPECT_EQ(trace(run), expected);
    EXPECT_EQ(slot(run, "rinterstitialAd")["loaded"], false) << "the shown object stays in its slot";
}

TEST(AdController, RewardedInterstitialShowsWhateverTheSecondarySlotHolds) {
    // The first call finds an empty slot, logs that and requests nothing. The second comes right
    // after the request with no frame between, so the slot holds an object that is still loading;
    // the show is tried all the same and fails.
    const RunResult run =
        play("frames 40\nworld\n" + kCall + "ShowRewardedInterstitialAd\n" + kCall +
             "RequestAndLoadRInterstitialAd\n" + kCall + "ShowRewardedInterstitialAd\nframes 1\n");
    const std::vector<std::string> expected = {
        "Secondary_Interstitial ad is not ready yet.", "Requesting Secondary_Interstitial ad.",
        "ad load interstitial unit-secondary", "Secondary_Interstitial ad failed to show."};
    EXPECT_EQ(trace(run), expected) << "a show of an object that has not loaded fails";
}

TEST(AdController, FailedShowsFallBackAsEachSlotSays) {
    // Fills all four interstitial slots: the main one loads at start-up, the other three are
    // requested here and get 40 frames to answer. With each fallback ready, the trace shows which
    // one a slot picks.
    const std::string loadAll = "frames 40\n" + kCall + "RequestAndLoadD2InterstitialAd\n" + kCall +
                                "RequestAndLoadRInterstitialAd\n" + kCall +
                                "RequestAndLoadR2InterstitialAd\nframes 40\n";
    // What follows a failed show differs by slot: the main one does nothing more, D2 shows its own
    // advertisement again, the secondary one turns to H2, and H2 requests a new one.
    const struct {
        const char* show;
        std::vector<std::string> expected;
    } cases[] = {
        {"ShowInterstitialAd", {"Interstitial ad failed to show."}},
        {"ShowD2InterstitialAd",
         {"D2 Interstitial ad failed to show.", "ad show interstitial unit-d2",
          "D2 Interstitial ad opening."}},
        {"ShowRInterstitialAd",
         {"ad show interstitial unit-h2", "Secondary_Interstitial ad failed to show.",
          "H2_Interstitial ad opening."}},
        {"ShowR2InterstitialAd",
         {"H2_Interstitial ad failed to show.", "Requesting H2_Interstitial ad.",
          "ad destroy interstitial unit-h2", "ad load interstitial unit-h2"}},
    };
    for (const auto& c : cases) {
        // `ads failshow` fails one show and not those after it, which is why the fallback shows in
        // the D2 and secondary cases do open.
        const RunResult run = play(loadAll + "ads failshow\nworld\n" + kCall + c.show + "\nframes 2\n");
        std::vector<std::string> got = trace(run);
        // Cuts the trace to the length of the expected list, leaving out the impression and paid
        // lines that follow an opening. The min keeps a trace that is too short from being padded
        // with empty strings.
        got.resize(std::min(got.size(), c.expected.size()));
        EXPECT_EQ(got, c.expected) << c.show;
        // The cut would hide extra lines after a one-line expectation, so that case is checked
        // here: the last ad event of the run must still be a "loaded" from loadAll, which means
        // that the failure led to no new show or request.
        EXPECT_EQ(run.ofKind("ad").back()["event"],
                  c.expected.size() == 1 ? "loaded" : run.ofKind("ad").back()["event"]);
    }
}

// ---- rewarded -------------------------------------------------------------------------------------------

TEST(AdController, RewardedAdGrantsItsRewardWhenClosed) {
    // The first show only logs that nothing is there; the single "Requesting" line comes from the
    // explicit request. The reward is logged after "ad close" and before the closed line. The last
    // show finds the used object still in its slot, tries it and gets the error, where an empty
    // slot would give the "not ready yet" line.
    const RunResult run =
        play("frames 40\nworld\n" + kCall + "ShowRewardedAd\n" + kCall +
             "RequestAndLoadRewardedAd\nframes 40\ncall /Ads AdsController.CallRewarded\nframes "
             "1\nads close\nframes 1\n" +
             kCall + "ShowRewardedAd\nframes 1\n");
    const std::vector<std::string> expected = {
        "Rewarded ad is not ready yet.",
        "Requesting Rewarded ad.",
        "ad load rewarded unit-rewarded",
        "ad loaded rewarded unit-rewarded",
        "Reward ad loaded.",
        "ad show rewarded unit-rewarded",
        "Reward ad opening.",
        "Reward ad recorded an impression.",
        std::string("Rewarded ad received a paid event.") + kPaid,
        "ad close rewarded unit-rewarded",
        "User earned Reward ad reward: 10",
        "Reward ad closed.",
        "Reward ad failed to show with error: The ad is not ready to be shown."};
    EXPECT_EQ(trace(run), expected);
}

TEST(AdController, SecondaryRewardedSlotHasItsOwnLines) {
    // `ads nofill` stands between the two requests, and the secondary one still loads: whether a
    // request is filled is settled when it is made, not when it is answered.
    const RunResult run =
        play("frames 40\nworld\n" + kCall + "RequestAndLoadRewardedAd_Secondary\nads nofill\n" + kCall +
             "RequestAndLoadRewardedAd\nframes 40\n");
    const std::vector<std::string> expected = {"Requesting Secondary_Reward ad.",
                                               "ad load rewarded unit-rewarded-2",
                                               "Requesting Rewarded ad.",
                                               "ad load rewarded unit-rewarded",
                                               "ad loaded rewarded unit-rewarded-2",
                                               "ad loadFailed rewarded unit-rewarded",
                                               "Secondary_Reward ad loaded.",
                                               "Reward ad failed to load."};
    EXPECT_EQ(trace(run), expected);
}

// ---- banner ---------------------------------------------------------------------------------------------

TEST(AdController, BannerHidesAndIsReplacedOnlyByANewRequest) {
    // The two HideBanner calls together give one hide event, and ShowBanner gives neither an event
    // nor a log line. RequestBannerAd follows a destroy, so it finds no old banner and the trace
    // has a single "ad destroy".
    const RunResult run =
        play("frames 40\nworld\ncall /Ads AdsController.HideBanner\n" + kCall + "HideBanner\n" + kCall +
             "ShowBanner\n" + kCall + "DestroyBannerAd\n" + kCall + "RequestBannerAd\nframes 40\n");
    const std::vector<std::string> expected = {"ad hide banner unit-banner",
                                               "ad destroy banner unit-banner",
                                               "Requesting Banner ad.",
                                               "ad load banner unit-banner",
                                               "ad loaded banner unit-banner",
                                               "Banner ad loaded.",
                                               std::string("Banner ad received a paid event.") + kPaid};
    EXPECT_EQ(trace(run), expected);
}

TEST(AdController, AdInspectorReportsBack) {
    const RunResult run = play("frames 40\nworld\n" + kCall + "OpenAdInspector\nframes 1\n");
    EXPECT_EQ(trace(run),
              (std::vector<std::string>{"Open ad Inspector.", "Ad Inspector opened successfully."}));
}

// ---- the stand-in's behaviour ---------------------------------------------------------------------------

TEST(AdNetworkStandIn, NoFillFailsEveryLoad) {
    // Both script lines before `frames` run ahead of start-up, so the start-up requests already go
    // unfilled and the trace holds all of start-up.
    const RunResult run = play("ads nofill\nworld\nframes 40\n");
    const std::vector<std::string> expected = {"Initialization complete.",
                                               "Requesting Banner ad.",
                                               "ad load banner unit-banner",
                                               "Requesting Interstitial ad.",
                                               "ad load interstitial unit-main",
                                               "ad loadFailed banner unit-banner",
                                               "ad loadFailed interstitial unit-main",
                                               "Banner ad failed to load with error: No fill.",
                                               "Interstitial ad failed to load with error: No fill."};
    std::vector<std::string> got = trace(run);
    // Dropped because its text holds the path of the source folder. It comes first because the
    // controller logs it before "Initialization complete."
    got.erase(got.begin()); // the settings line
    EXPECT_EQ(got, expected);
}

TEST(AdNetworkStandIn, LatencyCountsFromTheRequestInTheRunnersFrames) {
    // An answer can only come on a frame, and a frame is 1/60 s here: 0.25 s is 15 frames, 2.0 s
    // is 120, and 0 still waits for the next frame. A latency added here should be a whole number
    // of frames, or the answer comes later than the tolerance allows. 200 frames, about 3.3 s,
    // leave room for the longest.
    for (const double latency : {0.0, 0.25, 2.0}) {
        const RunResult run = play("ads latency " + std::to_string(latency) + "\nframes 200\n");
        // -1 stands for not seen, so a load that is never answered stops at the ASSERT below
        // instead of giving a meaningless difference.
        double requested = -1, loaded = -1;
        int requestFrame = -1, loadFrame = -1;
        for (const json& e : run.ofKind("ad")) {
            // Start-up requests a banner too; its events would overwrite the times taken for the
            // interstitial.
            if (e["format"] != "interstitial") continue;
            if (e["event"] == "load") requested = e["time"], requestFrame = e["frame"];
            if (e["event"] == "loaded") loaded = e["time"], loadFrame = e["frame"];
        }
        ASSERT_GE(loaded, 0) << latency;
        EXPECT_NEAR(loaded - requested, std::max(latency, 1 / 60.0), 1e-6) << latency;
        EXPECT_GT(loadFrame, requestFrame) << "answers come in a later frame";
    }
}

TEST(AdNetworkStandIn, CloseOnlyClosesWhatIsOnScreen) {
    // The first `ads close` comes when an interstitial is loaded but not shown. The trace must
    // then have one close event, after the opening, impression and paid lines of the show.
    const RunResult run = play("frames 40\nads close\nframes 2\nworld\n" + kCall +
                               "ShowInterstitialAd\nframes 3\nads close\nframes 1\n");
    const std::vector<std::string> expected = {"ad show interstitial unit-main",
                                               "Interstitial ad opening.",
                                               "Interstitial ad recorded an impression.",
                                               std::string("Interstitial ad received a paid event.") + kPaid,
                                               "ad close interstitial unit-main",
                                               "Interstitial ad closed."};
    EXPECT_EQ(trace(run), expected) << "a close asked for with nothing on screen is not kept for later";
}

TEST(AdNetworkStandIn, SkipClosesWithoutTheReward) {
    // The two frames before the marker let the opening lines pass, so the trace holds the closing
    // alone. Compared with `ads close` in RewardedAdGrantsItsRewardWhenClosed, the "User earned"
    // line is missing.
    const RunResult run = play("frames 40\n" + kCall + "RequestAndLoadRewardedAd\nframes 40\n" + kCall +
                               "ShowRewardedAd\nframes 2\nworld\nads skip\nframes 1\n");
    const std::vector<std::string> expected = {"ad close rewarded unit-rewarded", "Reward ad closed."};
    EXPECT_EQ(trace(run), expected);
}

TEST(AdNetworkStandIn, SessionsReplayIdentically) {
    // Mixes latency, a failed show, closing, changes to the background and back, and an unfilled
    // request, so that a difference in the order or timing of any of them would show.
    const std::string script =
        "ads latency 0.3\nframes 30\n" + kCall + "ShowInterstitialAd\nads failshow\n" + kCall +
        "ShowD2InterstitialAd\nframes 25\n" + kCall +
        "ShowD2InterstitialAd\nads close\nframes 3\napp background\napp foreground\nseconds "
        "1\napp background\napp foreground\nframes 2\nads close\nframes 5\nads nofill\n" +
        kCall + "RequestAndLoadRewardedAd\nframes 30\n";
    const RunResult first = play(script), second = play(script);
    // Two runs that recorded nothing would also be equal, so a fair number of events is asked for
    // first.
    ASSERT_GT(first.events.size(), 40u);
    // Compares whole events with their times and frames, with no tolerance: the numbers too must
    // come out the same.
    EXPECT_EQ(first.events, second.events);
}

// ---- app-open advertisements ----------------------------------------------------------------------------

TEST(AppOpenAd, EverySecondReturnToTheForegroundShowsOne) {
    // The first return finds no advertisement and requests one, which is not shown when it loads;
    // the second return shows it. The dismissal destroys it and empties the slot, so the next
    // return would start with a request again.
    const RunResult run = play("frames 40\nworld\napp background\napp foreground\nframes 40\napp background\n"
                               "frames 1\napp foreground\nframes 2\nads close\nframes 1\ndump /AdMob\n");
    const std::vector<std::string> expected = {"App State is Background",
                                               "App State is Foreground",
                                               "Requesting App Open ad.",
                                               "ad load appOpen test-app-open",
                                               "ad loaded appOpen test-app-open",
                                               "App Open ad loaded. Please background the app and return.",
                                               "App State is Background",
                                               "App State is Foreground",
                                               "ad show appOpen test-app-open",
                                               "App Open ad opened.",
                                               "App Open ad recorded an impression.",
                                               std::string("App Open ad received a paid event.") + kPaid,
                                               "ad close appOpen test-app-open",
                                               "App Open ad dismissed.",
                                               "ad destroy appOpen test-app-open"};
    EXPECT_EQ(trace(run), expected);
    EXPECT_EQ(slot(run, "appOpenAd"), nullptr);
    EXPECT_EQ(slot(run, "isShowingAppOpenAd"), false);
}

TEST(AppOpenAd, UsableForFourHoursAfterItLoaded) {
    // The runner's local clock moves with the script's frames and `clock` lines only, so the same script
    // decides the same way however fast it runs (the ad loaded about 0.8 s before the `clock` line).
    const struct {
        // Goes into the script after `clock`: how many seconds the local clock jumps ahead once
        // the advertisement has loaded.
        const char* advance;
        // Script lines run between the jump and the return to the foreground, to let a little more
        // time pass.
        const char* then;
        // Whether the return must show the advertisement already loaded, or request a new one.
        bool shows;
    } cases[] = {
        {"+14399", "", true}, {"+14399", "seconds 1\n", false}, {"+14400", "", false}, {"+86400", "", false}};
    // The advertisement is less than a second old at the jump, so +14399 leaves it just under
    // 14400 and it is shown. One more second takes it over the limit, as +14400 does at once.
    for (const auto& c : cases) {
        const RunResult run =
            play(std::string("frames 40\napp background\napp foreground\nframes 40\nclock ") + c.advance +
                 "\n" + c.then + "world\napp background\napp foreground\nframes 40\ndump /AdMob\n");
        const std::vector<std::string> got = trace(run);
        // The first two lines are the background and foreground states, so the third, got[2], is
        // the one that tells what the controller decided.
        ASSERT_GE(got.size(), 3u);
        if (c.shows) {
            EXPECT_EQ(got[2], "ad show appOpen test-app-open") << c.advance;
        } else {
            EXPECT_EQ(got[2], "Requesting App Open ad.") << c.advance;
            // The new advertisement only loads; the return that requested it does not show it as
            // well.
            EXPECT_EQ(got.back(), "App Open ad loaded. Please background the app and return.");
            EXPECT_EQ(slot(run, "appOpenAd")["loaded"], true) << "the new one replaced the expired one";
        }
    }
}

TEST(AppOpenAd, ReturnWhileShowingRequestsAnotherThatTheDismissalDestroys) {
    // The second pair of state changes comes with an advertisement on screen. It is not shown
    // again: a new request takes over the slot, with no destroy event for the old object. The
    // dismissal then destroys whatever the slot holds, which by now is the new advertisement, and
    // so leaves the slot empty.
    const RunResult run = play(
        "frames 40\napp background\napp foreground\nframes 40\napp background\napp foreground\nframes 2\n"
        "world\napp background\napp foreground\nframes 40\nads close\nframes 1\ndump /AdMob\n");
    const std::vector<std::string> expected = {
        "App State is Background",         "App State is Foreground",
        "Requesting App Open ad.",         "ad load appOpen test-app-open",
        "ad loaded appOpen test-app-open", "App Open ad loaded. Please background the app and return.",
        "ad close appOpen test-app-open",  "App Open ad dismissed.",
        "ad destroy appOpen test-app-open"};
    EXPECT_EQ(trace(run), expected) << "the one on screen is closed; the one in the slot is destroyed";
    EXPECT_EQ(slot(run, "appOpenAd"), nullptr);
}

TEST(AppOpenAd, BackgroundOnlyLogsAndAFailedLoadChangesNothing) {
    // The two frames in the background must pass without a request. `ads nofill` comes before the
    // return, as the request made there is the one that has to fail.
    const RunResult run =
        play("frames 40\nworld\napp background\nframes 2\nads nofill\napp foreground\nframes "
             "40\ndump /AdMob\n");
    const std::vector<std::string> expected = {"App State is Background",
                                               "App State is Foreground",
                                               "Requesting App Open ad.",
                                               "ad load appOpen test-app-open",
                                               "ad loadFailed appOpen test-app-open",
                                               "App Open ad failed to load with error: No fill."};
    EXPECT_EQ(trace(run), expected);
    EXPECT_EQ(slot(run, "appOpenAd"), nullptr);
    EXPECT_EQ(slot(run, "isShowingAppOpenAd"), false);
}

// ---- the shipped game -----------------------------------------------------------------------------------

TEST(AdController, ShippedGameTakesItsUnitsFromTheSettingsFile) {
    // Runs on the project's own data instead of a scenario folder. As this does not go through
    // play(), the exit code is checked here, with an ASSERT, since nothing below means much after
    // a failed run.
    Session s(Session::ProjectData{});
    const RunResult run = s.play("frames 40\n", "Gameplay");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto ads = run.ofKind("ad");
    ASSERT_GE(ads.size(), 2u);
    // The first two ad events are the start-up requests, banner before interstitial, as in the
    // scenario; each carries the unit it was requested with.
    EXPECT_EQ(ads[0]["unit"], "sandbox-ads/banner/top-1");
    EXPECT_EQ(ads[1]["unit"], "sandbox-ads/interstitial/restart-1");
    // The "ad settings" line is what the controller logs when the settings file is not found, as
    // the start-up test expects; here no line may start that way.
    for (const std::string& line : run.logLines())
        EXPECT_FALSE(line.starts_with("ad settings")) << line;
}

} // namespace
