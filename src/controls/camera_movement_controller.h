#pragma once

#include "host/math/vector3.h"
#include "host/scene/component.h"

/// Turns its object (a camera or its pivot) while a direction flag is set: up and down tilt it between
/// level and 32.5 degrees downward, easing toward the end by the frame's share of a second; left and right
/// swing it round at 40 degrees a second, without limit. The operations keep each pair of flags exclusive.
class CameraMovementController : public host::Component {
  public:
    bool up = false;
    bool down = false;
    bool right = false;
    bool left = false;
    host::Vector3 minimumEuler;
    host::Vector3 maxiimumEuler;

    void Up();
    void Down();
    void Left();
    void Right();
    void DisableAllMovements();

    void onFrame() override;
    static void describe(host::ClassBuilder& c);
};
