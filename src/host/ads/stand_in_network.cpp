/*
 * Imitates an advertising network with a queue of timed tasks instead of real requests. Operations
 * change state under one lock and schedule their answers; update() advances the clock and has the
 * due tasks run, on the worker thread or, in builds without one, on the calling thread. Tasks take
 * the lock to check and change state, copy the handlers, and call them after releasing it, so
 * handlers may call back into the network. The private load(), show(), hide(), destroy(),
 * schedule() and emit() expect the lock to be held already, whereas finishShow() takes it itself.
 */
#include "host/ads/stand_in_network.h"

#include "host/loop/main_loop_queue.h"

#include <algorithm>

namespace host {

namespace {
// Without the slack, a load due at 0.5 s could miss its frame because the summed time lands a hair
// below 0.5, and be answered one frame late.
constexpr double kDueTolerance = 1e-9; // frame times are sums of fractions (1/60 s)

// Ordering for the task heap. The standard heap keeps its greatest element in front, so comparing
// by "later" puts the earliest task there. Equal times fall back to the order number: of two tasks
// due at 3.0 with orders 7 and 8, 7 runs first.
bool later(const auto& a, const auto& b) {
    return a.due > b.due || (a.due == b.due && a.order > b.order);
}

const char* const kNoFill = "No fill.";
const char* const kNotReady = "The ad is not ready to be shown.";
const char* const kShowFailed = "The ad failed to show.";
} // namespace

/// One advertisement of the stand-in. Its state is guarded by the network's lock.
class StandInAdNetwork::StandInAd final : public Ad, public std::enable_shared_from_this<StandInAd> {
  public:
    // Keeps a reference to the network, whose lock nearly every operation takes, so the network
    // has to outlive the use of its advertisements.
    StandInAd(StandInAdNetwork& network, AdFormat format, std::string unit, AdPosition position)
        : network_(network), format_(format), unit_(std::move(unit)), position_(position) {}

    // Format and unit are const after construction, which is why these two getters take no lock.
    [[nodiscard]] AdFormat format() const override { return format_; }
    [[nodiscard]] const std::string& unitId() const override { return unit_; }
    void setListener(AdListener listener) override {
        const std::lock_guard lock(network_.mutex_);
        listener_ = std::move(listener);
    }
    void load(const AdRequest& request) override {
        (void)request;
        const std::lock_guard lock(network_.mutex_);
        // The network's own load() does not lock again; the mutex is not recursive. The same holds
        // for show, hide and destroy below.
        network_.load(*this);
    }
    [[nodiscard]] bool isLoaded() const override {
        const std::lock_guard lock(network_.mutex_);
        return loaded_ && !destroyed_;
    }
    void show() override {
        const std::lock_guard lock(network_.mutex_);
        network_.show(*this);
    }
    void hide() override {
        const std::lock_guard lock(network_.mutex_);
        network_.hide(*this);
    }
    void destroy() override {
        const std::lock_guard lock(network_.mutex_);
        network_.destroy(*this);
    }
    [[nodiscard]] bool isDestroyed() const override {
        const std::lock_guard lock(network_.mutex_);
        return destroyed_;
    }

    StandInAdNetwork& network_;
    const AdFormat format_;
    const std::string unit_;
    const AdPosition position_;
    AdListener listener_;
    // Number of the latest load; an answer carrying an older number is ignored.
    std::uint64_t loadGeneration_ = 0;
    // Clock time of the latest full-screen show; it stays 0 for banners.
    double shownAt_ = 0;
    // `showing_` is for full-screen formats. A banner counts as on screen when it is loaded and
    // not hidden.
    bool loaded_ = false, showing_ = false, hidden_ = false, destroyed_ = false;
};

StandInAdNetwork::StandInAdNetwork(MainLoopQueue& mainLoop) : mainLoop_(mainLoop) {
    if (kWorkerThread) worker_ = std::thread([this] { workerLoop(); });
}

StandInAdNetwork::~StandInAdNetwork() {
    if (!kWorkerThread) return;
    {
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep. The lock is released before join(), since the worker needs it to wake up
        // and leave. Tasks not yet due are dropped.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// ---- behaviour ------------------------------------------------------------------------------------------

void StandInAdNetwork::setFill(bool fill) {
    const std::lock_guard lock(mutex_);
    behaviour_.fill = fill;
}

void StandInAdNetwork::setLatency(double seconds) {
    const std::lock_guard lock(mutex_);
    // Zero, negative and NaN latencies all become 0, which answers at the next update.
    behaviour_.latencySeconds = seconds > 0 ? seconds : 0;
}

void StandInAdNetwork::failNextShow() {
    const std::lock_guard lock(mutex_);
    // Stays set until a loaded full-screen advertisement is shown and uses it up.
    behaviour_.failNextShow = true;
}

void StandInAdNetwork::closeShowing(bool watched) {
    const std::lock_guard lock(mutex_);
    // Only notes the wish; the next update() closes whatever full-screen advertisements are up by
    // then. If called twice before that, the last `watched` counts.
    closeRequested_ = true;
    closeWatched_ = watched;
}

AdNetworkSettings StandInAdNetwork::behaviour() const {
    const std::lock_guard lock(mutex_);
    return behaviour_;
}

void StandInAdNetwork::setBehaviour(const AdNetworkSettings& settings) {
    const std::lock_guard lock(mutex_);
    behaviour_ = settings;
}

void StandInAdNetwork::setActionListener(ActionListener listener) {
    const std::lock_guard lock(mutex_);
    // emit() calls this listener with the lock held, possibly on the worker thread, so it must not
    // call an operation of the network or of an advertisement that locks.
    actionListener_ = std::move(listener);
}

std::vector<StandInAdNetwork::OnScreen> StandInAdNetwork::onScreen() const {
    const std::lock_guard lock(mutex_);
    std::vector<OnScreen> out;
    for (const auto& weak : ads_) {
        const std::shared_ptr<StandInAd> ad = weak.lock();
        if (!ad || ad->destroyed_) continue;
        const bool bannerUp = ad->format_ == AdFormat::Banner && ad->loaded_ && !ad->hidden_;
        if (bannerUp || ad->showing_)
            out.push_back(
                {ad, ad->format_, ad->unit_, ad->position_, ad->shownAt_, behaviour_.rewardSeconds});
    }
    // Full-screen advertisements in the order they came up, the latest on top.
    std::stable_sort(out.begin(), out.end(), [](const OnScreen& a, const OnScreen& b) {
        // Banners sort first because true is greater than false, then the rest by show time. A
        // banner with interstitials shown at 2.0 and 3.5 comes out as banner, 2.0, 3.5. Banners
        // tie at time 0 and keep their creation order thanks to the stable sort.
        return (a.format == AdFormat::Banner) > (b.format == AdFormat::Banner) ||
               ((a.format == AdFormat::Banner) == (b.format == AdFormat::Banner) && a.shownAt < b.shownAt);
    });
    return out;
}

void StandInAdNetwork::close(const Ad& ad, bool watched) {
    const std::lock_guard lock(mutex_);
    // Holds full-screen advertisements only, so closing a banner finds nothing and does nothing.
    for (const auto& shown : screen_)
        if (shown.get() == &ad) {
            // Queued and not called here, because finishShow() takes the lock itself and runs
            // handlers. The captured pointer keeps the advertisement alive until then.
            schedule(0, [this, shown, watched] { finishShow(shown, watched); });
            return;
        }
}

void StandInAdNetwork::click(const Ad& ad) {
    const std::lock_guard lock(mutex_);
    for (const auto& weak : ads_) {
        std::shared_ptr<StandInAd> self = weak.lock();
        // An expired entry gives a null pointer, which differs from &ad, so the first test skips
        // it before `self` is dereferenced.
        if (self.get() != &ad || self->destroyed_) continue;
        schedule(0, [this, self] {
            AdListener l;
            {
                const std::lock_guard inner(mutex_);
                // Checked again because the advertisement may have been destroyed between the
                // click and this task.
                if (self->destroyed_) return;
                l = self->listener_;
            }
            if (l.clicked) l.clicked();
            // A clicked banner also reports opened and closed, as if a page had come up and gone.
            // Full-screen formats report just the click.
            if (self->format_ != AdFormat::Banner) return;
            if (l.opened) l.opened();
            if (l.closed) l.closed();
        });
        return;
    }
}

double StandInAdNetwork::now() const {
    const std::lock_guard lock(mutex_);
    return now_;
}

RequestConfiguration StandInAdNetwork::requestConfiguration() const {
    const std::lock_guard lock(mutex_);
    return configuration_;
}

bool StandInAdNetwork::pauseOnBackground() const {
    const std::lock_guard lock(mutex_);
    return pauseOnBackground_;
}

// ---- the network ----------------------------------------------------------------------------------------

void StandInAdNetwork::setPauseOnBackground(bool pause) {
    const std::lock_guard lock(mutex_);
    pauseOnBackground_ = pause;
}

void StandInAdNetwork::setRequestConfiguration(const RequestConfiguration& configuration) {
    const std::lock_guard lock(mutex_);
    configuration_ = configuration;
}

void StandInAdNetwork::initialize(InitCallback onComplete) {
    const std::lock_guard lock(mutex_);
    // Queued even though nothing has to start, so the callback comes from a later update and not
    // from inside initialize().
    schedule(0, [onComplete = std::move(onComplete)] {
        if (onComplete) onComplete(InitializationStatus{true, "The stand-in network is ready."});
    });
}

std::shared_ptr<Ad> StandInAdNetwork::createBanner(const std::string& unitId, BannerSize size,
                                                   AdPosition position) {
    (void)size;
    return make(AdFormat::Banner, unitId, position);
}

std::shared_ptr<Ad> StandInAdNetwork::createInterstitial(const std::string& unitId) {
    return make(AdFormat::Interstitial, unitId, AdPosition::Top);
}

std::shared_ptr<Ad> StandInAdNetwork::createRewarded(const std::string& unitId) {
    return make(AdFormat::Rewarded, unitId, AdPosition::Top);
}

void StandInAdNetwork::loadAppOpen(const std::string& unitId, ScreenOrientation orientation,
                                   const AdRequest& request, AppOpenCallback onLoaded) {
    (void)orientation;
    (void)request;
    // Comes before the lock is taken, because make() locks the same mutex.
    const auto ad = std::static_pointer_cast<StandInAd>(make(AdFormat::AppOpen, unitId, AdPosition::Top));
    const std::lock_guard lock(mutex_);
    // Decided at the request: a setFill() during the wait affects later loads, not this one.
    const bool fill = behaviour_.fill;
    emit("load", *ad);
    schedule(behaviour_.latencySeconds, [this, ad, fill, onLoaded = std::move(onLoaded)] {
        {
            const std::lock_guard inner(mutex_);
            // A destroyed advertisement gets no answer at all, not even a failure.
            if (ad->destroyed_) return;
            ad->loaded_ = fill;
            emit(fill ? "loaded" : "loadFailed", *ad);
        }
        if (!onLoaded) return;
        if (fill)
            onLoaded(ad, std::nullopt);
        else
            onLoaded(nullptr, AdError{kNoFill});
    });
}

int StandInAdNetwork::addAppStateListener(AppStateListener listener) {
    const std::lock_guard lock(mutex_);
    appStateListeners_.emplace_back(nextListenerId_, std::move(listener));
    // Returns the id just stored and then advances it, so ids are not reused after a removal.
    return nextListenerId_++;
}

void StandInAdNetwork::removeAppStateListener(int id) {
    const std::lock_guard lock(mutex_);
    // An unknown id removes nothing. A state report that has already copied its listeners still
    // calls a removed one.
    std::erase_if(appStateListeners_, [id](const auto& entry) { return entry.first == id; });
}

void StandInAdNetwork::runOnMainLoop(std::function<void()> action) {
    // Goes to the main loop's own queue without taking the network's lock.
    mainLoop_.post(std::move(action));
}

void StandInAdNetwork::openAdInspector(InspectorCallback onClosed) {
    const std::lock_guard lock(mutex_);
    schedule(0, [onClosed = std::move(onClosed)] {
        if (onClosed) onClosed(std::nullopt);
    });
}

void StandInAdNetwork::reportAppState(AppState state) {
    const std::lock_guard lock(mutex_);
    // The list is copied when the task runs, so a listener added after the report but before the
    // next update hears of it too. Calling the copies without the lock lets listeners add or
    // remove themselves.
    schedule(0, [this, state] {
        std::vector<AppStateListener> listeners;
        {
            const std::lock_guard inner(mutex_);
            for (const auto& entry : appStateListeners_)
                listeners.push_back(entry.second);
        }
        for (const auto& listener : listeners)
            if (listener) listener(state);
    });
}

void StandInAdNetwork::update(double now) {
    std::unique_lock lock(mutex_);
    // The clock does not run backwards: an earlier time leaves it where it was.
    now_ = std::max(now_, now);
    if (closeRequested_) {
        closeRequested_ = false;
        // These tasks are due at the current time, so they run within this same update.
        for (const auto& shown : screen_)
            schedule(0, [this, shown, watched = closeWatched_] { finishShow(shown, watched); });
    }
    if (tasks_.empty() || tasks_.front().due > now_ + kDueTolerance) return;
    if (!kWorkerThread) {
        // The main loop answers in the worker's place, in the same order and at the same frames.
        runDueTasks(lock);
        return;
    }
    // Hands the due tasks to the worker and blocks until they are done, so answers arrive at
    // predictable frames although they come from another thread. A handler that waited for the
    // main loop would therefore hang both threads.
    working_ = true;
    wake_.notify_all();
    idle_.wait(lock, [this] { return !working_; });
}

// ---- inside ---------------------------------------------------------------------------------------------

std::shared_ptr<Ad> StandInAdNetwork::make(AdFormat format, const std::string& unitId, AdPosition position) {
    auto ad = std::make_shared<StandInAd>(*this, format, unitId, position);
    const std::lock_guard lock(mutex_);
    // The list holds weak pointers and so keeps no advertisement alive; entries whose owners are
    // gone are cleared out at each creation.
    std::erase_if(ads_, [](const std::weak_ptr<StandInAd>& weak) { return weak.expired(); });
    ads_.push_back(ad);
    return ad;
}

void StandInAdNetwork::schedule(double delay, std::function<void()> work) {
    // Needs the lock. With the clock at 2.0, a delay of 0.5 is due at 2.5. A delay of 0 is due at
    // once, which means the next update, or the batch under way if a task is scheduling it.
    tasks_.push_back({now_ + delay, nextOrder_++, std::move(work)});
    std::push_heap(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) { return later(a, b); });
}

void StandInAdNetwork::emit(const char* event, const StandInAd& ad) {
    if (actionListener_) actionListener_(Action{event, ad.format_, ad.unit_});
}

void StandInAdNetwork::load(StandInAd& ad) {
    if (ad.destroyed_) return;
    ad.loaded_ = false;
    // Marks earlier loads as outdated. With a latency of 0.5, loads at 1.0 and 1.2 get numbers 1
    // and 2; the task at 1.5 sees 1 against 2 and returns, and only the one at 1.7 answers.
    const std::uint64_t generation = ++ad.loadGeneration_;
    const bool fill = behaviour_.fill;
    const AdValue value{behaviour_.paidCurrency, behaviour_.paidValue};
    emit("load", ad);
    // `self` keeps the advertisement alive until its answer, even if the caller lets go of it.
    // Fill and revenue are those in force at the request.
    schedule(behaviour_.latencySeconds, [this, self = ad.shared_from_this(), generation, fill, value] {
        AdListener l;
        {
            const std::lock_guard lock(mutex_);
            if (self->destroyed_ || generation != self->loadGeneration_) return;
            self->loaded_ = fill;
            emit(fill ? "loaded" : "loadFailed", *self);
            // A copy, so that replacing the listener during the calls below neither races with
            // them nor changes which handlers run.
            l = self->listener_;
        }
        if (!fill) {
            if (l.failedToLoad) l.failedToLoad(AdError{kNoFill});
            return;
        }
        if (l.loaded) l.loaded();
        if (self->format_ != AdFormat::Banner) return;
        // A banner goes on screen as it loads, which counts as its impression.
        if (l.impression) l.impression();
        if (l.paid) l.paid(value);
    });
}

void StandInAdNetwork::show(StandInAd& ad) {
    if (ad.destroyed_) return;
    if (ad.format_ == AdFormat::Banner) {
        // A banner comes up by loading, so show() matters only after hide().
        if (!ad.hidden_) return;
        ad.hidden_ = false;
        emit("show", ad);
        return;
    }
    auto self = ad.shared_from_this();
    // A failed show leaves `loaded_` alone, so an advertisement that failed on request can be
    // shown again without a new load.
    const bool failed = !ad.loaded_ || behaviour_.failNextShow;
    if (failed) {
        const char* message = ad.loaded_ ? kShowFailed : kNotReady;
        // Used up only by a loaded advertisement; showing one that is not ready leaves the
        // requested failure for a later show.
        if (ad.loaded_) behaviour_.failNextShow = false;
        schedule(0, [this, self, message] {
            AdListener l;
            {
                const std::lock_guard lock(mutex_);
                if (self->destroyed_) return;
                l = self->listener_;
            }
            if (l.failedToShow) l.failedToShow(AdError{message});
        });
        return;
    }
    // One load pays for one show: a second show without a new load fails as not ready.
    ad.loaded_ = false;
    ad.showing_ = true;
    ad.shownAt_ = now_;
    // The screen list owns the advertisement while it is up, even if the game drops its pointer.
    screen_.push_back(self);
    emit("show", ad);
    const AdValue value{behaviour_.paidCurrency, behaviour_.paidValue};
    // Queued ahead of any later close, whose task gets a higher order number, so opened is
    // reported before closed.
    schedule(0, [this, self, value] {
        AdListener l;
        {
            const std::lock_guard lock(mutex_);
            if (self->destroyed_ || !self->showing_) return;
            l = self->listener_;
        }
        if (l.opened) l.opened();
        if (l.impression) l.impression();
        if (l.paid) l.paid(value);
    });
}

void StandInAdNetwork::hide(StandInAd& ad) {
    if (ad.destroyed_ || ad.format_ != AdFormat::Banner || ad.hidden_) return;
    // A new load does not clear this mark, so a hidden banner stays off the screen until show().
    ad.hidden_ = true;
    emit("hide", ad);
}

void StandInAdNetwork::destroy(StandInAd& ad) {
    if (ad.destroyed_) return;
    // Tasks already queued for this advertisement test the flag and return without calling a
    // handler, so destroying one on screen reports no closed event.
    ad.destroyed_ = true;
    ad.loaded_ = false;
    ad.showing_ = false;
    std::erase_if(screen_, [&ad](const std::shared_ptr<StandInAd>& shown) { return shown.get() == &ad; });
    emit("destroy", ad);
}

// Call it without the lock. `watched` is the caller's verdict; the time on screen is not measured
// here.
void StandInAdNetwork::finishShow(const std::shared_ptr<StandInAd>& ad, bool watched) {
    AdListener l;
    Reward reward;
    {
        const std::lock_guard lock(mutex_);
        // Makes a second close harmless: if close() and closeShowing() hit the same advertisement
        // in one frame, the first task clears `showing_` and the second returns here.
        if (ad->destroyed_ || !ad->showing_) return;
        ad->showing_ = false;
        std::erase(screen_, ad);
        emit("close", *ad);
        l = ad->listener_;
        reward = Reward{behaviour_.rewardType, behaviour_.rewardAmount};
    }
    // The reward is reported before closed, so a closed handler can already know whether it was
    // earned.
    if (watched && ad->format_ == AdFormat::Rewarded && l.rewardEarned) l.rewardEarned(reward);
    if (l.closed) l.closed();
}

void StandInAdNetwork::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition guards against spurious wake-ups. Stopping is tested first afterwards, so
        // no new batch starts during shutdown.
        wake_.wait(lock, [this] { return working_ || stopping_; });
        if (stopping_) return;
        runDueTasks(lock);
        // Cleared under the lock before the notification; update() is waiting for exactly this
        // flag.
        working_ = false;
        idle_.notify_all();
    }
}

void StandInAdNetwork::runDueTasks(std::unique_lock<std::mutex>& lock) {
    // The front is read afresh each time, so tasks that handlers add with no delay still run in
    // this batch.
    while (!tasks_.empty() && tasks_.front().due <= now_ + kDueTolerance) {
        // Moves the earliest task to the back, where it can be taken off. The comparison has to
        // match the one in schedule().
        std::pop_heap(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) { return later(a, b); });
        Task task = std::move(tasks_.back());
        tasks_.pop_back();
        // Tasks lock the mutex themselves and call handlers that may do so too. The lock is taken
        // again before the heap is touched, and the caller gets it back held.
        lock.unlock();
        task.work();
        task.work = nullptr; // its captures go while the lock is free
        lock.lock();
    }
}

} // namespace host
