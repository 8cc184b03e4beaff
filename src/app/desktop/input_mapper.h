#pragma once

#include <SDL.h>

#include <set>
#include <vector>

namespace host {
class Input;
}

namespace app {

/// Turns SDL events into the host's Input, for any frontend that has SDL events (the desktop window, the
/// browser page). The mouse's left button is the mouse pointer; each finger is a pointer of its own, with
/// the lowest finger id (0, 1, ...) that is free, whichever touch device it is on. Finger positions are
/// SDL's normalised ones times the screen size in pixels; the mouse events SDL makes from touch and the
/// finger events it makes from the mouse are ignored, so one touch is one press. Space, Enter, Ctrl and a
/// gamepad's A are the virtual button "Fire1". A press and release that arrive within one frame are spread
/// over two frames, so the game sees the pointer held for a frame as a tap on a phone does.
class InputMapper {
  public:
    static constexpr const char* kFireButton = "Fire1";

    explicit InputMapper(host::Input& input) : input_(input) {}

    /// Screen pixels per window coordinate of the mouse (high-density displays have more than one).
    void setPixelScale(float x, float y) {
        scaleX_ = x;
        scaleY_ = y;
    }
    /// Call before a frame's events: a release held back from the last frame lands now.
    void beginFrame();
    /// True when the event was input for the game.
    bool handle(const SDL_Event& event);
    /// Every pointer and button let go at once (the window lost focus, a card came up).
    void releaseAll();

  private:
    /// A pointer the mapper holds down: the mouse's left button or one finger.
    struct Held {
        int pointer = 0; // the host's pointer id
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
        bool pressedThisFrame = false, releasePending = false;
    };

    bool mouseButton(const SDL_MouseButtonEvent& e);
    bool finger(const SDL_TouchFingerEvent& e);
    /// The entry of the mouse, or of a finger by its SDL ids; null when it is not down.
    Held* findMouse();
    Held* findFinger(SDL_TouchID touch, SDL_FingerID finger);
    /// The lowest finger id that neither a finger down nor one lifted this frame has; -1 when all are taken.
    [[nodiscard]] int freeFingerId() const;
    void press(const Held& pointer, float x, float y);
    void release(Held& pointer);
    void fire(int source, bool down);

    host::Input& input_;
    float scaleX_ = 1, scaleY_ = 1;
    std::vector<Held> held_;
    std::set<int> fireSources_;
};

} // namespace app
