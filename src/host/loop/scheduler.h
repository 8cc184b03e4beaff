#pragma once

#include "host/loop/routine.h"

#include <cstdint>
#include <vector>

namespace host {

class Component;
struct OperationInfo;
class World;

/// Runs delayed routines and deferred calls by name in deadline order of scaled game time. Each routine
/// and call belongs to a component, which keeps them in an intrusive list so that deactivating its object
/// ends them all at once.
class Scheduler {
  public:
    explicit Scheduler(World& world);
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    /// Takes the routine's frame and runs it up to its first wait.
    void start(Component& owner, Routine routine);
    void stopRoutines(Component& owner);

    void callLater(Component& owner, const OperationInfo& op, double delay);
    void callRepeating(Component& owner, const OperationInfo& op, double delay, double interval);
    void cancelCalls(Component& owner, const OperationInfo* op); // null: every call
    [[nodiscard]] bool isCallPending(const Component& owner, const OperationInfo& op) const;
    /// Ends every routine and pending call of the component.
    void cancelAll(Component& owner) {
        stopRoutines(owner);
        cancelCalls(owner, nullptr);
    }

    /// The frame's routine pass: frame waiters, then every routine and call whose deadline has come, in
    /// deadline order. What is scheduled during the pass runs from the next pass on. At time scale 0 no
    /// timed wait ends.
    void runDue();

    [[nodiscard]] std::size_t liveRoutines() const { return liveRoutines_; }
    [[nodiscard]] std::size_t pendingCalls() const { return liveCalls_; }

    // Used by the awaiters.
    void suspendFor(std::uint32_t slot, double seconds);
    void suspendUntilNextFrame(std::uint32_t slot);

  private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    struct RoutineSlot {
        Routine::Handle frame;
        Component* owner = nullptr;
        std::uint32_t generation = 1;
        std::uint32_t prev = kNone, next = kNone;
        bool running = false;
        bool stopRequested = false;
    };
    struct CallSlot {
        const OperationInfo* op = nullptr;
        Component* owner = nullptr;
        double interval = -1; // < 0: once
        std::uint32_t generation = 1;
        std::uint32_t prev = kNone, next = kNone;
    };
    struct Timer {
        double deadline;
        std::uint64_t sequence;
        std::uint32_t slot;
        std::uint32_t generation;
        bool isCall;
    };
    struct Earlier {
        bool operator()(const Timer& a, const Timer& b) const {
            return a.deadline != b.deadline ? a.deadline < b.deadline : a.sequence < b.sequence;
        }
    };
    struct Later {
        bool operator()(const Timer& a, const Timer& b) const { return Earlier{}(b, a); }
    };

    // Timers wait in a ring of buckets, each 1/64 s of game time wide, that covers the next
    // kRingSize / 64 seconds; later deadlines wait in a binary heap. Pushing is an append, and a pass
    // sorts only what has come due, so many live timers cost no more per frame than a few.
    static constexpr double kBucketsPerSecond = 64;
    static constexpr std::int64_t kRingSize = 2048; // a power of two
    // Bucket positions stop here, far beyond any real game time; from then on every timer takes the heap.
    static constexpr std::int64_t kLastPosition = std::int64_t(1) << 62;
    [[nodiscard]] static std::int64_t bucketOf(double time);
    // Drained buckets keep at most this many timers' room; larger ones go to a few spares that buckets
    // about to grow take over, so a burst of timers is not paid for with memory kept in every bucket.
    static constexpr std::size_t kKeptBucketCapacity = 64;
    static constexpr std::size_t kMaxSpareBuckets = 8;
    void growBucket(std::vector<Timer>& bucket);
    void drainBucket(std::vector<Timer>& bucket);

    void push(double deadline, std::uint32_t slot, std::uint32_t generation, bool isCall);
    void resume(std::uint32_t slot);
    void assertRunning(std::uint32_t slot) const;
    void finishRoutine(std::uint32_t slot);
    void fireCall(const Timer& timer);
    void releaseCall(std::uint32_t slot);
    void schedule(Component& owner, const OperationInfo& op, double delay, double interval);

    World& world_;
    std::vector<RoutineSlot> routines_;
    std::vector<std::uint32_t> freeRoutines_;
    std::vector<CallSlot> calls_;
    std::vector<std::uint32_t> freeCalls_;
    std::vector<std::vector<Timer>> ring_;
    std::int64_t cursor_ = 0; // every bucket before this one has been drained
    std::vector<std::vector<Timer>> spareBuckets_;
    std::vector<Timer> farHeap_;
    std::vector<Timer> due_, notDue_; // scratch of the pass
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frameWaiters_, frameWaitersNext_;
    std::uint64_t sequence_ = 0;
    std::size_t liveRoutines_ = 0, liveCalls_ = 0;
};

} // namespace host
