#pragma once

#include "host/loop/coroutine.h"
#include "host/platform/block_pool.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace host {

class Scheduler;

/// A delayed routine: a coroutine that waits scaled game time with `co_await wait(seconds)`. Routines are
/// member functions of components, started with Component::startRoutine; the scheduler owns the frame
/// from then on and destroys it when the routine ends or its object is deactivated or destroyed.
class Routine {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        std::uint32_t slot = 0;
        std::exception_ptr error;

        // Games start routines all the time, and most frames have one of a few sizes: they come from a
        // pool of their own.
        static void* operator new(std::size_t size) { return allocateBlock(BlockKind::RoutineFrame, size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            freeBlock(BlockKind::RoutineFrame, frame, size);
        }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }
    /// Hands the coroutine frame over to the scheduler.
    [[nodiscard]] Handle release() { return std::exchange(handle_, {}); }

  private:
    explicit Routine(Handle handle) : handle_(handle) {}
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Suspends the routine for `seconds` of scaled game time; at time scale 0 no wait ends.
struct WaitSeconds {
    double seconds;
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

/// Suspends the routine until the next frame's routine pass, whatever the time scale.
struct WaitFrame {
    [[nodiscard]] bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

[[nodiscard]] inline WaitSeconds wait(double seconds) {
    return {seconds};
}
[[nodiscard]] inline WaitFrame nextFrame() {
    return {};
}

} // namespace host
