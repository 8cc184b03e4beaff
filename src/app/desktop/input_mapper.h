#pragma once

#include <SDL.h>

#include <set>

namespace host {
class Input;
}

namespace app {

/// Turns SDL events into the host's Input: the mouse's left button and the first finger down are the
/// primary pointer (touch events SDL copies as mouse events are ignored, so one touch is one press);
/// Space, Enter, Ctrl and a gamepad's A are the virtual button "Fire1". A press and release that arrive
/// within one frame are spread over two frames, so the game sees the pointer held for a frame as a tap
/// on a phone does.
class InputMapper {
  public:
    static constexpr const char* kFireButton = "Fire1";

    explicit InputMapper(host::Input& input) : input_(input) {}

    /// Screen pixels per window coordinate (high-density displays have more than one).
    void setPixelScale(float x, float y) {
        scaleX_ = x;
        scaleY_ = y;
    }
    /// Call before a frame's events: a release held back from the last frame lands now.
    void beginFrame();
    /// True when the event was input for the game.
    bool handle(const SDL_Event& event);
    /// The pointer and buttons let go at once (the window lost focus with a button down).
    void releaseAll();

  private:
    void press(float x, float y);
    void release();
    void fire(int source, bool down);

    host::Input& input_;
    float scaleX_ = 1, scaleY_ = 1;
    bool pressedThisFrame_ = false, releasePending_ = false;
    bool mouseHeld_ = false;
    SDL_FingerID finger_ = 0;
    bool fingerHeld_ = false;
    std::set<int> fireSources_;
};

} // namespace app
