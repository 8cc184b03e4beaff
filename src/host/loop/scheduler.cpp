#include "host/loop/scheduler.h"

#include "host/platform/assert.h"

#include "host/meta/class_info.h"
#include "host/platform/log.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
// Game time is a sum of frame times; a deadline this close to the clock counts as reached, so that
// waits of whole multiples of the frame time end on the frame they should.
constexpr double kDeadlineTolerance = 1e-6;
} // namespace

void WaitSeconds::await_suspend(Routine::Handle routine) const {
    routine.promise().scheduler->suspendFor(routine.promise().slot, seconds);
}

void WaitFrame::await_suspend(Routine::Handle routine) const {
    routine.promise().scheduler->suspendUntilNextFrame(routine.promise().slot);
}

Scheduler::Scheduler(World& world) : world_(world), ring_(kRingSize) {}

Scheduler::~Scheduler() {
    for (RoutineSlot& slot : routines_)
        if (slot.frame) slot.frame.destroy();
}

std::int64_t Scheduler::bucketOf(double time) {
    const double position = std::floor(time * kBucketsPerSecond);
    if (!(position < double(kLastPosition))) return kLastPosition;
    return position < 0 ? 0 : static_cast<std::int64_t>(position);
}

void Scheduler::push(double deadline, std::uint32_t slot, std::uint32_t generation, bool isCall) {
    HOST_ASSERT(deadline == deadline, "a timer for " + std::string(isCall ? "call" : "routine") + " slot " +
                                          std::to_string(slot) + " has no deadline (not a number)");
    const Timer timer{deadline, sequence_++, slot, generation, isCall};
    // A deadline in a bucket already drained (one that is due at once) waits in the current bucket.
    const std::int64_t position = std::max(bucketOf(deadline), cursor_);
    if (position < cursor_ + kRingSize && position < kLastPosition) {
        std::vector<Timer>& bucket = ring_[static_cast<std::size_t>(position & (kRingSize - 1))];
        if (bucket.size() == bucket.capacity()) growBucket(bucket);
        bucket.push_back(timer);
    } else {
        farHeap_.push_back(timer);
        std::push_heap(farHeap_.begin(), farHeap_.end(), Later{});
    }
}

void Scheduler::growBucket(std::vector<Timer>& bucket) {
    if (spareBuckets_.empty() || spareBuckets_.back().capacity() <= bucket.size()) return;
    std::vector<Timer> spare = std::move(spareBuckets_.back());
    spareBuckets_.pop_back();
    spare.assign(bucket.begin(), bucket.end());
    bucket.swap(spare);
}

void Scheduler::drainBucket(std::vector<Timer>& bucket) {
    bucket.clear();
    if (bucket.capacity() <= kKeptBucketCapacity) return;
    // Spares stay sorted by capacity, the largest last (taken first); beyond the limit the smallest goes.
    auto at =
        std::upper_bound(spareBuckets_.begin(), spareBuckets_.end(), bucket.capacity(),
                         [](std::size_t capacity, const auto& spare) { return capacity < spare.capacity(); });
    spareBuckets_.insert(at, std::move(bucket));
    if (spareBuckets_.size() > kMaxSpareBuckets) spareBuckets_.erase(spareBuckets_.begin());
    bucket = std::vector<Timer>();
}

void Scheduler::start(Component& owner, Routine routine) {
    if (!routine.valid()) return;
    if (owner.destroyed() || !owner.object().activeInHierarchy()) {
        world_.log().write("routine not started: '" + owner.object().path() + "' is inactive");
        return;
    }
    std::uint32_t index;
    if (!freeRoutines_.empty()) {
        index = freeRoutines_.back();
        freeRoutines_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(routines_.size());
        routines_.emplace_back();
    }
    RoutineSlot& slot = routines_[index];
    slot.frame = routine.release();
    slot.owner = &owner;
    slot.running = false;
    slot.stopRequested = false;
    slot.prev = kNone;
    slot.next = owner.firstRoutine_;
    if (slot.next != kNone) routines_[slot.next].prev = index;
    owner.firstRoutine_ = index;
    slot.frame.promise().scheduler = this;
    slot.frame.promise().slot = index;
    ++liveRoutines_;
    resume(index);
}

void Scheduler::resume(std::uint32_t index) {
    Routine::Handle frame = routines_[index].frame;
    Component& owner = *routines_[index].owner;
    routines_[index].running = true;
    world_.runAs(owner, [frame]() mutable { frame.resume(); });
    // The routine may have started others, so the slot is looked up again.
    RoutineSlot& slot = routines_[index];
    slot.running = false;
    if (frame.done()) {
        if (std::exception_ptr error = frame.promise().error) world_.reportError(owner, error);
        finishRoutine(index);
    } else if (slot.stopRequested) {
        finishRoutine(index);
    }
}

void Scheduler::finishRoutine(std::uint32_t index) {
    RoutineSlot& slot = routines_[index];
    if (slot.prev != kNone)
        routines_[slot.prev].next = slot.next;
    else
        slot.owner->firstRoutine_ = slot.next;
    if (slot.next != kNone) routines_[slot.next].prev = slot.prev;
    Routine::Handle frame = slot.frame;
    slot.frame = {};
    slot.owner = nullptr;
    slot.generation = slot.generation == UINT32_MAX ? 1 : slot.generation + 1;
    freeRoutines_.push_back(index);
    --liveRoutines_;
    frame.destroy();
}

void Scheduler::stopRoutines(Component& owner) {
    std::uint32_t index = owner.firstRoutine_;
    while (index != kNone) {
        std::uint32_t next = routines_[index].next;
        if (routines_[index].running)
            routines_[index].stopRequested = true; // ends when it next suspends
        else
            finishRoutine(index);
        index = next;
    }
}

void Scheduler::suspendFor(std::uint32_t slot, double seconds) {
    assertRunning(slot);
    push(world_.time().time() + std::max(0.0, seconds), slot, routines_[slot].generation, false);
}

void Scheduler::assertRunning([[maybe_unused]] std::uint32_t slot) const {
    HOST_ASSERT(slot < routines_.size() && routines_[slot].frame && routines_[slot].running,
                "routine slot " + std::to_string(slot) +
                    " is not a running routine: only a routine waits, from inside its own run");
}

void Scheduler::suspendUntilNextFrame(std::uint32_t slot) {
    assertRunning(slot);
    frameWaitersNext_.emplace_back(slot, routines_[slot].generation);
}

void Scheduler::schedule(Component& owner, const OperationInfo& op, double delay, double interval) {
    // A call for a destroyed component would outlive it (a destruction handler may ask for one).
    if (owner.destroyed()) return;
    std::uint32_t index;
    if (!freeCalls_.empty()) {
        index = freeCalls_.back();
        freeCalls_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(calls_.size());
        calls_.emplace_back();
    }
    CallSlot& call = calls_[index];
    call.op = &op;
    call.owner = &owner;
    call.interval = interval;
    call.prev = kNone;
    call.next = owner.firstCall_;
    if (call.next != kNone) calls_[call.next].prev = index;
    owner.firstCall_ = index;
    ++liveCalls_;
    push(world_.time().time() + std::max(0.0, delay), index, call.generation, true);
}

void Scheduler::callLater(Component& owner, const OperationInfo& op, double delay) {
    schedule(owner, op, delay, -1);
}

void Scheduler::callRepeating(Component& owner, const OperationInfo& op, double delay, double interval) {
    schedule(owner, op, delay, std::max(0.0, interval));
}

void Scheduler::releaseCall(std::uint32_t index) {
    CallSlot& call = calls_[index];
    if (call.prev != kNone)
        calls_[call.prev].next = call.next;
    else
        call.owner->firstCall_ = call.next;
    if (call.next != kNone) calls_[call.next].prev = call.prev;
    call.owner = nullptr;
    call.op = nullptr;
    call.generation = call.generation == UINT32_MAX ? 1 : call.generation + 1;
    freeCalls_.push_back(index);
    --liveCalls_;
}

void Scheduler::cancelCalls(Component& owner, const OperationInfo* op) {
    std::uint32_t index = owner.firstCall_;
    while (index != kNone) {
        std::uint32_t next = calls_[index].next;
        if (!op || calls_[index].op == op) releaseCall(index);
        index = next;
    }
}

bool Scheduler::isCallPending(const Component& owner, const OperationInfo& op) const {
    for (std::uint32_t index = owner.firstCall_; index != kNone; index = calls_[index].next)
        if (calls_[index].op == &op) return true;
    return false;
}

void Scheduler::fireCall(const Timer& timer) {
    CallSlot& call = calls_[timer.slot];
    Component& owner = *call.owner;
    const OperationInfo& op = *call.op;
    if (owner.destroyed()) {
        releaseCall(timer.slot);
        return;
    }
    // The next repetition is queued (or the slot freed) before the call, so that the operation may cancel
    // its own name or ask whether it is still pending.
    if (call.interval >= 0)
        push(timer.deadline + call.interval, timer.slot, timer.generation, true);
    else
        releaseCall(timer.slot);
    world_.invoke(owner, op, Arg{});
}

void Scheduler::runDue() {
    frameWaiters_.swap(frameWaitersNext_);
    for (auto [slot, generation] : frameWaiters_)
        if (routines_[slot].generation == generation && routines_[slot].frame) resume(slot);
    frameWaiters_.clear();

    if (world_.time().timeScale() <= 0) return;
    const double now = world_.time().time() + kDeadlineTolerance;

    // Everything due is taken out before any of it runs, so what is scheduled during the pass (even with
    // a deadline that has passed) waits for the next one.
    std::vector<Timer> due;
    due.swap(due_);
    const std::int64_t target = std::max(bucketOf(now), cursor_);
    const std::int64_t last = std::min(target, cursor_ + kRingSize - 1);
    for (std::int64_t position = cursor_; position <= last; ++position) {
        std::vector<Timer>& bucket = ring_[static_cast<std::size_t>(position & (kRingSize - 1))];
        for (const Timer& timer : bucket) {
            // What makes scanning up to now's bucket enough: no timer waits past its deadline's bucket.
            HOST_ASSERT(bucketOf(timer.deadline) <= position,
                        "the timer ring holds a timer in bucket " + std::to_string(position) +
                            ", after its deadline's (" + std::to_string(bucketOf(timer.deadline)) +
                            "), where a pass could miss it");
            (timer.deadline <= now ? due : notDue_).push_back(timer);
        }
        drainBucket(bucket);
    }
    // Whatever was not due yet sits in the bucket of `now` from here on. A timer never waits in a bucket
    // later than both its own and the current one, so scanning up to now's bucket finds every due one.
    cursor_ = target;
    if (!notDue_.empty()) {
        std::vector<Timer>& bucket = ring_[static_cast<std::size_t>(cursor_ & (kRingSize - 1))];
        bucket.insert(bucket.end(), notDue_.begin(), notDue_.end());
        notDue_.clear();
    }
    while (!farHeap_.empty() && farHeap_.front().deadline <= now) {
        std::pop_heap(farHeap_.begin(), farHeap_.end(), Later{});
        due.push_back(farHeap_.back());
        farHeap_.pop_back();
    }
    // Buckets fill in scheduling order, so a pass of equal waits is often in order already.
    if (!std::is_sorted(due.begin(), due.end(), Earlier{})) std::sort(due.begin(), due.end(), Earlier{});

    // Each entry's slot and frame lie anywhere in tables of up to millions; they are fetched a few entries
    // ahead, the slot first and then (once it has arrived) the frame it names and its neighbours in the
    // owner's list, which ending the routine relinks.
    constexpr std::size_t kSlotAhead = 16, kFrameAhead = 8;
    const std::size_t count = due.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kSlotAhead < count) {
            const Timer& ahead = due[i + kSlotAhead];
            if (ahead.isCall)
                __builtin_prefetch(&calls_[ahead.slot]);
            else
                __builtin_prefetch(&routines_[ahead.slot]);
        }
        if (i + kFrameAhead < count && !due[i + kFrameAhead].isCall) {
            const RoutineSlot& slot = routines_[due[i + kFrameAhead].slot];
            if (void* frame = slot.frame.address()) __builtin_prefetch(frame);
            if (slot.prev != kNone) __builtin_prefetch(&routines_[slot.prev]);
            if (slot.next != kNone) __builtin_prefetch(&routines_[slot.next]);
        }
        const Timer& timer = due[i];
        if (timer.isCall) {
            if (calls_[timer.slot].generation == timer.generation && calls_[timer.slot].owner)
                fireCall(timer);
        } else if (routines_[timer.slot].generation == timer.generation && routines_[timer.slot].frame) {
            resume(timer.slot);
        }
    }
    due.clear();
    if (due_.capacity() < due.capacity()) due_.swap(due);
}

} // namespace host
