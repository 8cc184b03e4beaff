/*
 * Keeps one stick offset, coordinate_, which the pointer sets and physics steps bring back to
 * zero. Press and drag go through moveTo, which converts pixels to the unit circle; release only
 * clears pressed_, and that lets onPhysicsStep start easing. Each path that changes the offset
 * ends in placeHandle, so the drawn knob agrees with it.
 */
#include "host/ui/joystick_pad.h"

#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_system.h"

namespace host {

HOST_COMPONENT(JoystickPad)
HOST_SETTINGS(AlphaControll)

namespace {
constexpr float kPracticallyCentred = 1e-4f; // squared length of an offset that counts as none
} // namespace

void AlphaControll::describe(RecordBuilder& r) {
    r.field<&AlphaControll::idleAlpha>("idleAlpha");
    r.field<&AlphaControll::pressedAlpha>("pressedAlpha");
}

void JoystickPad::describe(ClassBuilder& c) {
    c.field<&JoystickPad::handle>("handle");
    c.field<&JoystickPad::radius>("radius");
    c.field<&JoystickPad::returnRate>("returnRate");
    c.field<&JoystickPad::AlphaControll>("AlphaControll");
    c.privateField<&JoystickPad::coordinate_>("coordinate");
    c.privateField<&JoystickPad::pressed_>("pressed");
}

float JoystickPad::alpha() const {
    if (!isActiveAndEnabled()) return 0;
    return pressed_ ? AlphaControll.pressedAlpha : AlphaControll.idleAlpha;
}

// Each call covers a share of the angle still left: at a frame time of 0.02 and speed 10, a fifth
// of it. A centred stick gives no direction to look in, hence the early return.
void JoystickPad::rotate(Transform& target, float speed) const {
    if (coordinate_.x == 0 && coordinate_.y == 0) return;
    const Quaternion facing = Quaternion::lookRotation({coordinate_.x, 0, coordinate_.y});
    target.setRotation(slerp(target.rotation(), facing, world().time().deltaTime() * speed));
}

void JoystickPad::endPress() {
    pressed_ = false;
}

void JoystickPad::onPointerDown(const PointerEvent& e) {
    pressed_ = true;
    moveTo(e);
}

void JoystickPad::onPointerDrag(const PointerEvent& e) {
    if (pressed_) moveTo(e);
}

void JoystickPad::onPointerUp(const PointerEvent&) {
    endPress();
}

// Pointer positions are pixels with y down, so the radius is scaled and y is flipped. With radius
// 60 and scale 2, a pointer 60 pixels right of and 60 above the centre gives (0.5, 0.5).
void JoystickPad::moveTo(const PointerEvent& e) {
    const auto* rect = object().findComponent<RectTransform>();
    const float reach = radius * world().ui().scale();
    if (!rect || reach <= 0) return;
    const Vector2 centre = rect->screenRect().center();
    Vector2 offset{(e.x - centre.x) / reach, (centre.y - e.y) / reach};
    // Shortening the whole vector, not each axis, keeps the direction: (2, 0) becomes (1, 0), and
    // a full diagonal is about (0.71, 0.71).
    if (const float length = offset.magnitude(); length > 1) offset *= 1 / length;
    coordinate_ = offset;
    placeHandle();
}

// Centres at once instead of easing. The handle is left alone during destruction, when it may be
// going away too.
void JoystickPad::onDeactivate() {
    pressed_ = false;
    coordinate_ = {};
    if (!object().destroyed()) placeHandle();
}

void JoystickPad::onPhysicsStep() {
    if (pressed_ || (coordinate_.x == 0 && coordinate_.y == 0)) return;
    // With returnRate 10 and a step of 0.02 the share is 0.2, so a full offset goes 1, 0.8, 0.64
    // and so on.
    const float share = returnRate * world().time().deltaTime();
    if (returnRate <= 0 || share >= 1) {
        coordinate_ = {};
    } else {
        coordinate_ -= coordinate_ * share;
        // Proportional steps only approach zero; snapping below a length of 0.01 lets the test at
        // the top end the work.
        if (coordinate_.sqrMagnitude() < kPracticallyCentred) coordinate_ = {};
    }
    placeHandle();
}

// The position is in interface units, which RectTransform scales itself, so no scale is applied
// here. The knob's zero position has to be the pad's centre.
void JoystickPad::placeHandle() {
    SceneObject* knob = handle.get();
    if (!knob) return;
    if (auto* rect = knob->findComponent<RectTransform>()) rect->position = coordinate_ * radius;
}

} // namespace host
