/*
 * Keeps the quit state and the sleep timeout behind one mutex. quit() sets its flag once and runs
 * the queued listeners; onQuit() queues a listener before that point and runs it directly
 * afterwards.
 */
#include "host/platform/application.h"

#include <utility>

namespace host {

void Application::quit() {
    std::vector<QuitListener> listeners;
    {
        const std::lock_guard lock(mutex_);
        if (quitRequested_) return;
        quitRequested_ = true;
        // Taken under the same lock as the flag, so a concurrent onQuit() either gets its listener
        // into this batch or sees the flag and runs it itself.
        listeners.swap(listeners_);
    }
    // Outside the lock: a listener may well ask quitRequested() or call quit() again.
    for (const auto& listener : listeners)
        if (listener) listener();
}

bool Application::quitRequested() const {
    const std::lock_guard lock(mutex_);
    return quitRequested_;
}

void Application::setSleepTimeout(int value) {
    if (value < 0 && value != kNeverSleep && value != kSystemSetting) return;
    const std::lock_guard lock(mutex_);
    sleepTimeout_ = value;
}

int Application::sleepTimeout() const {
    const std::lock_guard lock(mutex_);
    return sleepTimeout_;
}

void Application::onQuit(QuitListener listener) {
    if (!listener) return;
    {
        const std::lock_guard lock(mutex_);
        if (!quitRequested_) {
            listeners_.push_back(std::move(listener));
            return;
        }
    }
    listener();
}

} // namespace host
