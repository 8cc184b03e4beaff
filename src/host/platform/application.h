#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace host {

class Application {
  public:
    static constexpr int kNeverSleep = -1, kSystemSetting = -2;

    using QuitListener = std::function<void()>;

    // The first call runs the quit listeners, once each; later calls do nothing more.
    void quit();
    bool quitRequested() const;

    // Seconds of inactivity before the screen may sleep, or kNeverSleep / kSystemSetting.
    // Any other negative value is ignored.
    void setSleepTimeout(int value);
    int sleepTimeout() const;

    // A listener added after quit() runs at once, so no listener misses the quit.
    void onQuit(QuitListener listener);

  private:
    mutable std::mutex mutex_;
    bool quitRequested_ = false;
    int sleepTimeout_ = kSystemSetting;
    std::vector<QuitListener> listeners_;
};

} // namespace host
