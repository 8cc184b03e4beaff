#pragma once

#include "app/app_host.h"
#include "app/runner/event_writer.h"
#include "app/runner/session_script.h"

#include "host/meta/arg.h"

#include <string>
#include <vector>

namespace app {

/// Plays a session script against the real host with a fixed frame time, writing events as it goes.
class SessionRunner {
  public:
    struct Options {
        std::string scene;      // empty: the first of the build list
        std::string scriptName; // names the script in error lines
        double frameSeconds = 1.0 / 60.0;
    };

    SessionRunner(AppHost& host, EventWriter& events, Options options);

    /// 0 when the script ran to its end or the application quit; 2 for a fault in a script line; 1 when the
    /// scene could not be loaded.
    [[nodiscard]] int run(const std::vector<SessionCommand>& commands);

  private:
    struct Fault {
        std::string message;
    };
    struct SceneFault {};

    void execute(const SessionCommand& c);
    void ensureScene();
    void runFrames(long long count);
    [[nodiscard]] host::SceneObject& object(const std::string& path) const;
    void dump(const host::SceneObject& object);
    void call(const SessionCommand& c);
    /// The arguments of a `call` line for parameters of these kinds.
    void callArgs(const SessionCommand& c, const host::ArgKind (&kinds)[host::kMaxArgs], host::Arg& first,
                  host::Arg& second) const;
    void set(const SessionCommand& c);
    void touch(const SessionCommand& c);
    void count(const std::string& path);

    AppHost& host_;
    EventWriter& events_;
    Options options_;
    bool sceneLoaded_ = false;
    bool quit_ = false;
};

} // namespace app
