#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace host {

/// Work handed to the main loop from other threads (advertising events, app-state changes). The frame
/// drains it once, after input and before any component starts or updates.
class MainLoopQueue {
  public:
    /// Safe from any thread.
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    /// Main loop only. Work posted while draining runs in the next frame.
    void drain() {
        {
            std::lock_guard lock(mutex_);
            running_.swap(pending_);
        }
        for (auto& work : running_)
            work();
        running_.clear();
    }

  private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

} // namespace host
