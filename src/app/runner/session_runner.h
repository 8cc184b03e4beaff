#pragma once

#include "app/app_host.h"
#include "app/runner/event_writer.h"
#include "app/runner/session_script.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

/// Plays a session script against the real host with a fixed frame time, writing events as it goes. Each
/// line runs its command's action (session_commands.cpp).
class SessionRunner {
  public:
    struct Options {
        std::string scene;      // empty: the first of the build list
        std::string scriptName; // names the script in error lines
        double frameSeconds = 1.0 / 60.0;
    };

    /// Where a run's local clock starts: 2024-01-01 00:00:00 UTC (the runner runs in UTC).
    static constexpr std::int64_t kClockStart = 1'704'067'200;

    SessionRunner(AppHost& host, EventWriter& events, Options options);

    /// 0 when the script ran to its end or the application quit; 2 for a fault in a script line; 1 when the
    /// scene could not be loaded.
    [[nodiscard]] int run(const std::vector<SessionCommand>& commands);

    // What the commands' actions reach.
    [[nodiscard]] AppHost& host() { return host_; }
    [[nodiscard]] EventWriter& events() { return events_; }
    void setFrameSeconds(double seconds) { options_.frameSeconds = seconds; }
    /// Runs frames of the frame time in force; stops early when the application quits.
    void runFrames(long long count);
    /// Called after every frame the script runs.
    void setFrameListener(std::function<void()> listener) { frameListener_ = std::move(listener); }
    /// The object at an absolute path; a CommandFault when there is none.
    [[nodiscard]] host::SceneObject& object(const std::string& path) const;

  private:
    struct SceneFault {};

    void ensureScene();

    AppHost& host_;
    EventWriter& events_;
    Options options_;
    bool sceneLoaded_ = false;
    bool quit_ = false;
    std::function<void()> frameListener_;
};

} // namespace app
