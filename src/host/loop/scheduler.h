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
    struct Later {
        bool operator()(const Timer& a, const Timer& b) const {
            return a.deadline != b.deadline ? a.deadline > b.deadline : a.sequence > b.sequence;
        }
    };

    void push(double deadline, std::uint32_t slot, std::uint32_t generation, bool isCall);
    void resume(std::uint32_t slot);
    void finishRoutine(std::uint32_t slot);
    void fireCall(const Timer& timer);
    void releaseCall(std::uint32_t slot);
    void schedule(Component& owner, const OperationInfo& op, double delay, double interval);

    World& world_;
    std::vector<RoutineSlot> routines_;
    std::vector<std::uint32_t> freeRoutines_;
    std::vector<CallSlot> calls_;
    std::vector<std::uint32_t> freeCalls_;
    std::vector<Timer> heap_;
    std::vector<Timer> deferred_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frameWaiters_, frameWaitersNext_;
    std::uint64_t sequence_ = 0;
    std::size_t liveRoutines_ = 0, liveCalls_ = 0;
};

} // namespace host
