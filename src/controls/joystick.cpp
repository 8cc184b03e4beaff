/*
 * Adds a stopped flag and camera steering to the pad, which itself keeps the press and the
 * coordinate. Drags only set direction flags on the camera controller, and that controller acts on
 * them every frame, so the camera goes on turning while the stick is held still.
 */
#include "controls/joystick.h"

#include "controls/camera_movement_controller.h"
#include "host/meta/class_registry.h"
#include "projectiles/ufo_controller.h"

HOST_COMPONENT(Joystick)

namespace {
constexpr float kDeadZone = 0.3f;
constexpr double kStoppedAfter = 0.2;
} // namespace

void Joystick::describe(host::ClassBuilder& c) {
    JoystickPad::describe(c);
    c.field<&Joystick::_ufoController>("_ufoController");
    c.field<&Joystick::_cameraMovementController>("_cameraMovementController");
    c.field<&Joystick::isStopped>("isStopped");
    c.field<&Joystick::isWater>("isWater");
    c.operation<&Joystick::SetCoordinateToZero>("SetCoordinateToZero");
    c.operation<&Joystick::SetCoordinateToNormal>("SetCoordinateToNormal");
    c.routine<&Joystick::CallInvokeFunction>("CallInvokeFunction");
}

void Joystick::SetCoordinateToZero() {
    endPress();
    isStopped = true;
}

void Joystick::SetCoordinateToNormal() {
    isStopped = false;
}

void Joystick::onPointerDown(const host::PointerEvent& e) {
    JoystickPad::onPointerDown(e);
    isStopped = false;
}

void Joystick::onPointerDrag(const host::PointerEvent& e) {
    // The pad handles the event first, so that pressed() and coordinate() below reflect this drag.
    JoystickPad::onPointerDrag(e);
    if (!pressed() || !isWater) return;
    CameraMovementController* camera = _cameraMovementController.get();
    if (!camera) return;
    // Inside the dead zone nothing changes: drags never clear a flag.
    const host::Vector2 c = coordinate();
    // The axes are tested separately, so a diagonal drag steers both ways: (0.5, -0.4) calls Right
    // and Down. Exactly 0.3 still counts as inside the dead zone.
    if (c.x > kDeadZone) camera->Right();
    if (c.x < -kDeadZone) camera->Left();
    if (c.y > kDeadZone)
        camera->Up();
    else if (c.y < -kDeadZone)
        camera->Down();
}

void Joystick::onPointerUp(const host::PointerEvent& e) {
    // isWater is not consulted here, so flags set earlier in the press are cleared even if the
    // mode was switched off meanwhile.
    if (CameraMovementController* camera = _cameraMovementController.get()) camera->DisableAllMovements();
    JoystickPad::onPointerUp(e);
    startRoutine(CallInvokeFunction());
}

host::Routine Joystick::CallInvokeFunction() {
    co_await host::wait(kStoppedAfter);
    isStopped = true;
}
