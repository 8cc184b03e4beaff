#pragma once

#include "host/scene/component.h"

/// The steerable UFO: while CanLerp is set it moves each frame in the one direction last chosen, at speed
/// units a second along its own axes (right, left, up, down), until it is told to stop. With two direction
/// flags set through the fields, right wins over left, left over up, up over down.
class UFOController : public host::Component {
  public:
    float speed = 0;
    bool isRight = false;
    bool isLeft = false;
    bool isUp = false;
    bool isDown = false;
    bool CanLerp = false;

    void Right();
    void Left();
    void Up();
    void Down();
    void DisableAllMovements();

    void onFrame() override;
    static void describe(host::ClassBuilder& c);
};
