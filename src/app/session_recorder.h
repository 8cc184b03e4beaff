#pragma once

#include "host/input/input.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace app {

/// Writes what a player does as a session script that `sandbox-run` plays back: the stored preferences
/// at the start, then every frame's time and every input change in the order it happened, so that the
/// replay sees the same frames and the same input as the recording.
class SessionRecorder : public host::InputListener {
  public:
    struct Start {
        std::string scene; // empty: the first of the build list
        int width = 0, height = 0;
        std::map<std::string, int> prefs;
        double maximumFrameTime = 0; // the cap on frame times of the recorded world; 0: none
    };

    /// False with `error` set when the file cannot be written.
    [[nodiscard]] bool open(const std::filesystem::path& file, const Start& start, std::string& error);
    [[nodiscard]] bool isOpen() const { return file_ != nullptr; }

    /// A frame of `dt` unscaled seconds runs now, with the input given since the last one.
    void frame(double dt);
    /// The application left or returned to the foreground, before the next frame.
    void appState(bool foreground);
    /// The viewer closed the advertisement on screen, having watched it (`ads close`) or not (`ads skip`).
    void adClosed(bool watched);
    /// Ends the script with a `hash` line, so the replay prints the digest of the world it ends in; true
    /// when everything was written.
    bool close();

    ~SessionRecorder() override;

    void pointerPressed(int pointer, host::Vector2 at) override;
    void pointerMoved(int pointer, host::Vector2 to) override;
    void pointerReleased(int pointer) override;
    void buttonPressed(std::string_view name) override;
    void buttonReleased(std::string_view name) override;

  private:
    void flushFrames();

    std::FILE* file_ = nullptr;
    std::vector<std::string> pending_; // input lines of the coming frame
    long long quietFrames_ = 0;        // frames not yet written, each with `dt_` and no input
    double dt_ = -1;
};

} // namespace app
