#pragma once

#include "host/math/vector3.h"
#include "host/scene/ref.h"

#include <string>

namespace host {

/// What a trigger or contact event tells a component about the other side.
struct Contact {
    Ref<Component> collider;  // the other collider
    Ref<SceneObject> object;  // the other collider's scene object
    Ref<Component> body;      // the other side's rigid body, if any
    std::string tag;          // the other collider's object's tag
    Vector3 point;            // a contact point (solid contacts)
    Vector3 normal;           // contact normal pointing toward this side (solid contacts)
    Vector3 relativeVelocity; // velocity of the other side relative to this one (solid contacts)
};

/// A pointer event delivered to the components of the widget it landed on.
struct PointerEvent {
    int pointerId = -1; // the pointer the event is of: -1 the mouse (Input::kMouse), 0 and up a finger
    float x = 0, y = 0; // screen pixels from the top-left corner, y downward
    float deltaX = 0, deltaY = 0;
};

} // namespace host
