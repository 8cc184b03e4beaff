#pragma once

#include "host/loop/routine.h"
#include "host/scene/ref.h"
#include "host/ui/joystick_pad.h"

class CameraMovementController;
class UFOController;

/// The game's on-screen joystick: the host's drag pad with the system's additions. In camera-steering mode
/// (isWater) each drag beyond the dead zone of 0.3 turns the linked camera controller that way; letting
/// go stops it, in either mode. isStopped reads true from 0.2 s after a release until the next press.
class Joystick : public host::JoystickPad {
  public:
    host::Ref<UFOController> _ufoController;
    host::Ref<CameraMovementController> _cameraMovementController;
    bool isStopped = false;
    bool isWater = false;

    /// Ends the press as if the pointer were lifted, and marks the stick stopped.
    void SetCoordinateToZero();
    void SetCoordinateToNormal();

    void onPointerDown(const host::PointerEvent& e) override;
    void onPointerDrag(const host::PointerEvent& e) override;
    void onPointerUp(const host::PointerEvent& e) override;
    static void describe(host::ClassBuilder& c);

  private:
    host::Routine CallInvokeFunction();
};
