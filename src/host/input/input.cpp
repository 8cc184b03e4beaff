/*
 * Keeps two kinds of state: held flags, which last from press to release, and this-frame flags,
 * which endFrame clears. Components therefore have to read the input before endFrame runs.
 */
#include "host/input/input.h"

#include "host/scene/scene_object.h"

namespace host {

// A hidden widget loses the selection for good once this is read: showing it again does not
// restore it.
SceneObject* Input::selection() const {
    SceneObject* selected = selection_.get();
    if (selected && !selected->activeInHierarchy()) {
        selection_.reset();
        return nullptr;
    }
    return selected;
}

void Input::pressPointer(Vector2 at) {
    if (listener_) listener_->pointerPressed(at);
    position_ = at;
    held_ = true;
    downThisFrame_ = true;
}

void Input::movePointer(Vector2 to) {
    // A move to the current position is not reported, so (10, 20) to (10, 20) stays silent.
    if (listener_ && !(to.x == position_.x && to.y == position_.y)) listener_->pointerMoved(to);
    position_ = to;
}

void Input::releasePointer() {
    // A release without a press sets no up flag.
    if (!held_) return;
    if (listener_) listener_->pointerReleased();
    held_ = false;
    upThisFrame_ = true;
}

Input::Button* Input::findButton(std::string_view name) {
    for (Button& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

const Input::Button* Input::findButton(std::string_view name) const {
    for (const Button& b : buttons_)
        if (b.name == name) return &b;
    return nullptr;
}

bool Input::buttonDown(std::string_view name) const {
    const Button* b = findButton(name);
    return b && b->downThisFrame;
}

bool Input::buttonHeld(std::string_view name) const {
    const Button* b = findButton(name);
    return b && b->held;
}

void Input::pressButton(std::string_view name, bool byWidget) {
    if (listener_ && !byWidget) listener_->buttonPressed(name);
    Button* b = findButton(name);
    if (!b) {
        buttons_.push_back({std::string(name)});
        // Taken after the push, which may move the buttons in memory.
        b = &buttons_.back();
    }
    // Pressing a button already held does not count as a new press.
    if (!b->held) b->downThisFrame = true;
    b->held = true;
}

void Input::releaseButton(std::string_view name, bool byWidget) {
    Button* b = findButton(name);
    if (!b || !b->held) return;
    if (listener_ && !byWidget) listener_->buttonReleased(name);
    // downThisFrame stays set, so a press and release within one frame is still seen by
    // buttonDown.
    b->held = false;
}

void Input::endFrame() {
    downThisFrame_ = false;
    upThisFrame_ = false;
    for (Button& b : buttons_)
        b.downThisFrame = false;
}

} // namespace host
