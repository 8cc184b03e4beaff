/*
 * Turns SDL mouse, touch, key and gamepad events into one pointer and one fire button on the
 * game's input. Mouse and finger share the pointer, and whichever presses first keeps the other
 * out until it lets go. The frame loop calls beginFrame() before passing on events, because a
 * release in the same frame as its press is held back until then.
 */
#include "app/desktop/input_mapper.h"

#include "host/input/input.h"

namespace app {

namespace {
bool isFireKey(SDL_Keycode key) {
    return key == SDLK_SPACE || key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_LCTRL ||
           key == SDLK_RCTRL;
}
// Gamepad buttons share the set of held sources with keys, above every key code.
constexpr int kGamepadSource = 1 << 30;
} // namespace

void InputMapper::beginFrame() {
    pressedThisFrame_ = false;
    if (releasePending_) {
        releasePending_ = false;
        input_.releasePointer();
    }
}

// Drops a release still waiting from this frame, as the pointer is down again and must stay so.
void InputMapper::press(float x, float y) {
    releasePending_ = false;
    pressedThisFrame_ = true;
    input_.pressPointer({x, y});
}

// A quick click may go down and up between two frames. Releasing at once would hide it from a game
// that looks once a frame, so the release waits for beginFrame().
void InputMapper::release() {
    if (pressedThisFrame_)
        releasePending_ = true;
    else
        input_.releasePointer();
}

// Holds the button while at least one source is down: with Space and Return both held, letting go
// of Space changes nothing. A release from a source not in the set, as after releaseAll(), is
// ignored.
void InputMapper::fire(int source, bool down) {
    if (down) {
        if (fireSources_.empty()) input_.pressButton(kFireButton);
        fireSources_.insert(source);
    } else if (fireSources_.erase(source) && fireSources_.empty()) {
        input_.releaseButton(kFireButton);
    }
}

void InputMapper::releaseAll() {
    if (mouseHeld_ || fingerHeld_) release();
    mouseHeld_ = fingerHeld_ = false;
    if (!fireSources_.empty()) input_.releaseButton(kFireButton);
    fireSources_.clear();
}

bool InputMapper::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // SDL also sends touches as mouse events; those are skipped because the finger events
        // below already cover them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || fingerHeld_)
            return false;
        mouseHeld_ = true;
        press(float(e.button.x) * scaleX_, float(e.button.y) * scaleY_);
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_)
            return false;
        mouseHeld_ = false;
        // Moved first, so the release happens where the button came up.
        input_.movePointer({float(e.button.x) * scaleX_, float(e.button.y) * scaleY_});
        release();
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || fingerHeld_) return false;
        input_.movePointer({float(e.motion.x) * scaleX_, float(e.motion.y) * scaleY_});
        return true;
    case SDL_FINGERDOWN:
        if (fingerHeld_ || mouseHeld_) return false; // only the first finger steers
        fingerHeld_ = true;
        finger_ = e.tfinger.fingerId;
        // Finger positions run from 0 to 1 across the window: 0.5 on a 1280 pixel screen is 640.
        press(e.tfinger.x * float(input_.screenWidth()), e.tfinger.y * float(input_.screenHeight()));
        return true;
    case SDL_FINGERMOTION:
        if (!fingerHeld_ || e.tfinger.fingerId != finger_) return false;
        input_.movePointer(
            {e.tfinger.x * float(input_.screenWidth()), e.tfinger.y * float(input_.screenHeight())});
        return true;
    case SDL_FINGERUP:
        if (!fingerHeld_ || e.tfinger.fingerId != finger_) return false;
        fingerHeld_ = false;
        input_.movePointer(
            {e.tfinger.x * float(input_.screenWidth()), e.tfinger.y * float(input_.screenHeight())});
        release();
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!isFireKey(e.key.keysym.sym) || e.key.repeat) return false;
        fire(int(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button != SDL_CONTROLLER_BUTTON_A) return false;
        // The joystick's id is added, so two gamepads count as two sources.
        fire(kGamepadSource + int(e.cbutton.which), e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    default:
        return false;
    }
}

} // namespace app
