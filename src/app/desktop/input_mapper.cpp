/*
 * Pointer events pass from handle through mouseButton or finger to press and release, while keys
 * and gamepad buttons go to fire. held_ lists the pointers now down and decides whether a finger's
 * motion or a lift counts; fireSources_ does the same for the fire button. A release in the same
 * frame as its press is only marked, and the next beginFrame passes it on, so beginFrame has to
 * run once a frame, ahead of that frame's events.
 */
#include "app/desktop/input_mapper.h"

#include "host/input/input.h"

#include <algorithm>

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
    for (Held& h : held_) {
        h.pressedThisFrame = false;
        if (h.releasePending) input_.releasePointer(h.pointer);
    }
    // Erased only after the loop, which still walks held_. From here the finger's id is unmapped,
    // and only the upThisFrame test in freeFingerId keeps it reserved.
    std::erase_if(held_, [](const Held& h) { return h.releasePending; });
}

InputMapper::Held* InputMapper::findMouse() {
    for (Held& h : held_)
        if (h.pointer == host::Input::kMouse) return &h;
    return nullptr;
}

// The mouse's entry has touch and finger left at 0, so without the first test a finger whose SDL
// ids are both 0 would match it.
InputMapper::Held* InputMapper::findFinger(SDL_TouchID touch, SDL_FingerID finger) {
    for (Held& h : held_)
        if (h.pointer != host::Input::kMouse && h.touch == touch && h.finger == finger) return &h;
    return nullptr;
}

int InputMapper::freeFingerId() const {
    for (int id = 0; id < host::Input::kMaxFingers; ++id) {
        const bool mapped =
            std::any_of(held_.begin(), held_.end(), [id](const Held& h) { return h.pointer == id; });
        // A finger lifted this frame keeps its id until the frame has run, so that its release is not
        // taken for the release of the new finger.
        const host::Input::Pointer* p = input_.pointer(id);
        if (!mapped && (!p || (!p->held && !p->upThisFrame))) return id;
    }
    return -1;
}

void InputMapper::press(const Held& pointer, float x, float y) {
    Held* h =
        pointer.pointer == host::Input::kMouse ? findMouse() : findFinger(pointer.touch, pointer.finger);
    if (!h) {
        held_.push_back(pointer);
        h = &held_.back();
    }
    // Down again before a held-back release landed: the pointer stays down, pressed anew.
    h->releasePending = false;
    h->pressedThisFrame = true;
    input_.pressPointer(h->pointer, {x, y});
}

// h must be an element of held_, since its index comes from its address. After the erase the
// reference no longer names this pointer, so callers must not use it again.
void InputMapper::release(Held& h) {
    if (h.pressedThisFrame) {
        h.releasePending = true;
        return;
    }
    input_.releasePointer(h.pointer);
    held_.erase(held_.begin() + (&h - held_.data()));
}

// Fire goes down with the first source and up with the last: with Space and then Ctrl held,
// letting go of Space changes nothing. A source not in the set, such as a key lifted after
// releaseAll, erases nothing and sends no release.
void InputMapper::fire(int source, bool down) {
    if (down) {
        if (fireSources_.empty()) input_.pressButton(kFireButton);
        fireSources_.insert(source);
    } else if (fireSources_.erase(source) && fireSources_.empty()) {
        input_.releaseButton(kFireButton);
    }
}

void InputMapper::releaseAll() {
    // Backwards, because release may erase entry k and shift the later ones down. A pointer
    // pressed in this frame stays listed until the next beginFrame.
    for (std::size_t k = held_.size(); k-- > 0;)
        if (!held_[k].releasePending) release(held_[k]);
    if (!fireSources_.empty()) input_.releaseButton(kFireButton);
    fireSources_.clear();
}

bool InputMapper::mouseButton(const SDL_MouseButtonEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return false;
    const float x = float(e.x) * scaleX_, y = float(e.y) * scaleY_;
    Held* held = findMouse();
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        press(Held{host::Input::kMouse}, x, y);
        return true;
    }
    if (!held || held->releasePending) return false;
    // Moved first, so that the release happens where the button came up.
    input_.movePointer(host::Input::kMouse, {x, y});
    release(*held);
    return true;
}

bool InputMapper::finger(const SDL_TouchFingerEvent& e) {
    if (e.touchId == SDL_MOUSE_TOUCHID) return false;
    const float x = e.x * float(input_.screenWidth()), y = e.y * float(input_.screenHeight());
    Held* held = findFinger(e.touchId, e.fingerId);
    if (e.type == SDL_FINGERDOWN) {
        const int id = held ? held->pointer : freeFingerId();
        if (id < 0) return false; // more fingers than the host tells apart
        press(Held{id, e.touchId, e.fingerId}, x, y);
        return true;
    }
    if (!held || held->releasePending) return false; // lifted already (focus lost), or never pressed
    input_.movePointer(held->pointer, {x, y});
    if (e.type == SDL_FINGERUP) release(*held);
    return true;
}

bool InputMapper::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return mouseButton(e.button);
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        input_.movePointer(host::Input::kMouse, {float(e.motion.x) * scaleX_, float(e.motion.y) * scaleY_});
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        return finger(e.tfinger);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!isFireKey(e.key.keysym.sym) || e.key.repeat) return false;
        fire(int(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.button != SDL_CONTROLLER_BUTTON_A) return false;
        fire(kGamepadSource + int(e.cbutton.which), e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    default:
        return false;
    }
}

} // namespace app
