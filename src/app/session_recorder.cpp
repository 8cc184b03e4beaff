#include "app/session_recorder.h"

#include "app/script_word.h"
#include "app/session_limits.h"

#include <algorithm>

namespace app {

namespace {
// The mouse's lines are `down X Y`, `move X Y` and `up`; a finger's `touch ID down X Y` and so on.
std::string pointerLine(int pointer, const char* action) {
    return pointer == host::Input::kMouse ? std::string(action)
                                          : "touch " + std::to_string(pointer) + " " + action;
}

std::string pointerLine(int pointer, const char* action, host::Vector2 p) {
    char place[48];
    std::snprintf(place, sizeof place, " %.9g %.9g", double(p.x), double(p.y));
    return pointerLine(pointer, action) + place;
}
} // namespace

bool SessionRecorder::open(const std::filesystem::path& file, const Start& start, std::string& error) {
    file_ = std::fopen(file.c_str(), "w");
    if (!file_) {
        error = file.string() + " cannot be written";
        return false;
    }
    // The scene and file names are the user's and may hold a newline: written as words, they stay in the
    // comment.
    std::fprintf(
        file_,
        "# A recorded session; replay it with\n#   sandbox-run --data DATA%s%s --screen %dx%d --session %s\n",
        start.scene.empty() ? "" : " --scene ", scriptWord(start.scene).c_str(), start.width, start.height,
        scriptWord(file.filename().string()).c_str());
    if (start.maximumFrameTime > 0) std::fprintf(file_, "maxdt %.17g\n", start.maximumFrameTime);
    // A key may hold blanks, newlines or anything else a preferences file holds: written so that it reads
    // back as that one key.
    for (const auto& [key, value] : start.prefs)
        std::fprintf(file_, "prefs %s %d\n", scriptWord(key).c_str(), value);
    return true;
}

void SessionRecorder::frame(double dt) {
    if (!file_) return;
    // A stall longer than a script's longest frame (the game was stopped in a debugger) replays as that
    // frame: the cap on frame times (maxdt) makes the scaled time the same.
    dt = std::min(dt, kMaxFrameSeconds);
    // A new dt or queued input ends the current run, which is written first because it belongs to
    // the old dt. With dt unchanged, three frames, a press of "fire" and one more frame give
    // "frames 3", "press fire" and, at the next flush, "frames 1".
    if (dt != dt_ || !pending_.empty()) {
        flushFrames();
        if (dt != dt_) std::fprintf(file_, "dt %.17g\n", dt);
        dt_ = dt;
        for (const std::string& line : pending_)
            std::fprintf(file_, "%s\n", line.c_str());
        pending_.clear();
    }
    ++quietFrames_;
}

void SessionRecorder::flushFrames() {
    if (quietFrames_ > 0) std::fprintf(file_, "frames %lld\n", quietFrames_);
    quietFrames_ = 0;
}

void SessionRecorder::appState(bool foreground) {
    pending_.push_back(foreground ? "app foreground" : "app background");
}

void SessionRecorder::adClosed(bool watched) {
    pending_.push_back(watched ? "ads close" : "ads skip");
}

bool SessionRecorder::close() {
    if (!file_) return false;
    flushFrames();
    std::fprintf(file_, "hash\n");
    // The error flag is read before fclose, after which the stream is gone; fclose itself can
    // still fail while flushing buffered text, so both results count.
    const bool written = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return written && closed;
}

SessionRecorder::~SessionRecorder() {
    (void)close();
}

void SessionRecorder::pointerPressed(int pointer, host::Vector2 at) {
    pending_.push_back(pointerLine(pointer, "down", at));
}

void SessionRecorder::pointerMoved(int pointer, host::Vector2 to) {
    pending_.push_back(pointerLine(pointer, "move", to));
}

void SessionRecorder::pointerReleased(int pointer) {
    pending_.push_back(pointerLine(pointer, "up"));
}

void SessionRecorder::buttonPressed(std::string_view name) {
    pending_.push_back("press " + std::string(name));
}

void SessionRecorder::buttonReleased(std::string_view name) {
    pending_.push_back("release " + std::string(name));
}

} // namespace app
