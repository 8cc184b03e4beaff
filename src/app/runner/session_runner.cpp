#include "app/runner/session_runner.h"

#include "app/runner/session_commands.h"

#include "host/scene/world.h"

#include <cstdio>
#include <limits>

namespace app {

SessionRunner::SessionRunner(AppHost& host, EventWriter& events, Options options)
    : host_(host), events_(events), options_(std::move(options)) {
    host_.platform().app.onQuit([this] { quit_ = true; });
    // A script's frames last what it says: no cap on frame times unless the script sets one (a recording
    // of the desktop does, so that its stalls replay as they ran).
    host_.world().time().setMaximumDeltaTime(std::numeric_limits<double>::infinity());
    // The local clock does not follow the machine's: it stands at a fixed start and moves only with the
    // script's frames and its `clock` lines, so that a run's output is the same whenever and however fast
    // it runs.
    host_.platform().clock.setFixed(kClockStart);
}

int SessionRunner::run(const std::vector<SessionCommand>& commands) {
    for (const SessionCommand& c : commands) {
        try {
            if (c.entry->needsScene) ensureScene();
            c.entry->act(*this, c);
        } catch (const CommandFault& fault) {
            std::fprintf(stderr, "%s:%d: %s\n", options_.scriptName.c_str(), c.line, fault.message.c_str());
            return 2;
        } catch (const SceneFault&) {
            return 1;
        }
        if (quit_) break;
    }
    if (!quit_) {
        try {
            ensureScene();
        } catch (const SceneFault&) {
            return 1;
        }
    }
    if (quit_) events_.emit({{"kind", "quit"}});
    return 0;
}

void SessionRunner::ensureScene() {
    if (sceneLoaded_) return;
    // Raised before the attempt, so the first scene is tried once per runner; a failure leaves
    // through SceneFault and ends the run.
    sceneLoaded_ = true;
    std::string error;
    if (!host_.loadFirstScene(options_.scene, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        throw SceneFault{};
    }
}

void SessionRunner::runFrames(long long count) {
    for (long long k = 0; k < count && !quit_; ++k) {
        host_.world().runFrame(options_.frameSeconds);
        // Each frame lasts its whole time on the clock, as real time goes on through a stall.
        host_.platform().clock.advance(options_.frameSeconds);
        if (frameListener_) frameListener_();
    }
}

host::SceneObject& SessionRunner::object(const std::string& path) const {
    host::SceneObject* o = host_.world().find(path);
    if (!o) throw CommandFault{"'" + path + "' resolves to nothing"};
    return *o;
}

} // namespace app
