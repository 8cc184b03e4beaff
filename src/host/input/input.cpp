/*
 * Turns the frontend's presses, moves and releases into state that stays readable until endFrame.
 * Each accepted pointer change goes to the listener first, then into the pointer's entry, and a
 * press or move may also hand over the primary role. Releases only mark an entry; endFrame drops
 * lifted fingers and resets the one-frame flags, so it must run after the frame's readers.
 */
#include "host/input/input.h"

#include "host/scene/scene_object.h"

#include <algorithm>
#include <cassert>

namespace host {

// Hiding the selected widget loses the selection for good once this is called: showing the widget
// again does not bring it back.
SceneObject* Input::selection() const {
    SceneObject* selected = selection_.get();
    if (selected && !selected->activeInHierarchy()) {
        selection_.reset();
        return nullptr;
    }
    return selected;
}

const Input::Pointer* Input::pointer(int id) const {
    for (const Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

Input::Pointer* Input::findPointer(int id) {
    return const_cast<Pointer*>(std::as_const(*this).pointer(id));
}

const Input::Pointer& Input::primary() const {
    const Pointer* p = pointer(primary_);
    assert(p && "the primary pointer stays in the list until another takes over");
    return *p;
}

void Input::makePrimary(int id) {
    // An id without an entry is ignored, since primary() relies on finding its pointer in the
    // list.
    if (pointer(id)) primary_ = id;
}

void Input::takeOverIdlePrimary(int id) {
    if (!primary().held) primary_ = id;
}

void Input::pressPointer(int id, Vector2 at) {
    if (!validPointer(id)) return;
    if (listener_) listener_->pointerPressed(id, at);
    // The list is in the order of the pointers' latest presses, which is the order UiSystem takes them in.
    Pointer pressed{id, at, at};
    // A known pointer moves to the back with its previous position and flags kept: pressing 0 in
    // the order mouse, 0, 1 gives mouse, 1, 0.
    if (Pointer* p = findPointer(id)) {
        pressed = *p;
        pointers_.erase(pointers_.begin() + (p - pointers_.data()));
    }
    pointers_.push_back(pressed);
    Pointer* p = &pointers_.back();
    p->position = at;
    p->held = true;
    p->downThisFrame = true;
    takeOverIdlePrimary(id);
}

void Input::movePointer(int id, Vector2 to) {
    Pointer* p = findPointer(id);
    // A finger that is not down has no place; only the mouse moves without being pressed.
    if (!p || (id != kMouse && !p->held)) return;
    // A move to the same place is not reported and does not take over the primary role.
    if (to.x == p->position.x && to.y == p->position.y) return;
    if (listener_) listener_->pointerMoved(id, to);
    p->position = to;
    takeOverIdlePrimary(id);
}

void Input::releasePointer(int id) {
    Pointer* p = findPointer(id);
    if (!p || !p->held) return;
    if (listener_) listener_->pointerReleased(id);
    p->held = false;
    p->upThisFrame = true;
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
        b = &buttons_.back();
    }
    // Pressing a held button again is no new press. The flag outlasts a release, so a tap within
    // one frame still reads as down.
    if (!b->held) b->downThisFrame = true;
    b->held = true;
}

void Input::releaseButton(std::string_view name, bool byWidget) {
    Button* b = findButton(name);
    if (!b || !b->held) return;
    if (listener_ && !byWidget) listener_->buttonReleased(name);
    b->held = false;
}

void Input::endFrame() {
    // The mouse stays because it can move unpressed, and the primary pointer because its last
    // position is still read.
    std::erase_if(pointers_,
                  [this](const Pointer& p) { return !p.held && p.id != kMouse && p.id != primary_; });
    for (Pointer& p : pointers_) {
        p.downThisFrame = p.upThisFrame = false;
        p.previous = p.position;
    }
    for (Button& b : buttons_)
        b.downThisFrame = false;
}

} // namespace host
