/*
 * Keeps a stick offset of length at most 1, which presses and drags set and which onFrame shrinks
 * towards zero once held_ is false.
 */
#include "host/ui/joystick.h"

#include "host/meta/class_registry.h"
#include "host/scene/world.h"
#include "host/ui/rect_transform.h"
#include "host/ui/ui_system.h"

#include <cmath>

namespace host {

HOST_COMPONENT(Joystick)

void Joystick::describe(ClassBuilder& c) {
    c.field<&Joystick::radius>("radius");
    c.field<&Joystick::returnRate>("returnRate");
    c.field<&Joystick::AlphaControll>("AlphaControll");
    c.privateField<&Joystick::coordinate_>("coordinate");
    c.privateField<&Joystick::held_>("held");
}

void Joystick::onPointerDown(const PointerEvent& e) {
    held_ = true;
    moveTo(e);
}

void Joystick::moveTo(const PointerEvent& e) {
    const auto* rect = object().findComponent<RectTransform>();
    const float reach = radius * world().ui().scale();
    if (!rect || reach <= 0) return;
    const Vector2 centre = rect->screenRect().center();
    // With radius 60 and scale 2, reach is 120 pixels: a touch 60 right of and 30 above the centre
    // gives (0.5, 0.25). Screen y grows downwards, hence the reversed subtraction.
    Vector2 offset{(e.x - centre.x) / reach, (centre.y - e.y) / reach};
    if (const float length = offset.magnitude(); length > 1) offset *= 1 / length;
    coordinate_ = offset;
}

void Joystick::onDeactivate() {
    held_ = false;
    coordinate_ = {};
}

void Joystick::onFrame() {
    if (held_) return;
    if (returnRate <= 0) {
        coordinate_ = {};
        return;
    }
    // Exponential decay returns the stick at the same speed at any frame rate: at rate 10, 0.1 s
    // leaves about 37 percent.
    coordinate_ *= std::exp(-returnRate * world().time().unscaledDeltaTime());
    if (coordinate_.sqrMagnitude() < 1e-8f) coordinate_ = {};
}

} // namespace host
