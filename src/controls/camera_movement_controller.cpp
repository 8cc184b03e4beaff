#include "controls/camera_movement_controller.h"

#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(CameraMovementController)

namespace {
constexpr float kLevel = 0;
constexpr float kLowest = 32.5f;      // the pitch the downward tilt eases toward
constexpr float kStopTilting = 31.5f; // and stops at once it reads more than this
// Yaw targets that a yaw read back in [0, 360) never reaches, so the swing goes on while the flag is set.
constexpr float kRightTarget = 1287, kRightLimit = 1285;
constexpr float kLeftTarget = -1141, kLeftLimit = -1140;
constexpr float kSwingSpeed = 40; // degrees per second
} // namespace

void CameraMovementController::describe(host::ClassBuilder& c) {
    using C = CameraMovementController;
    c.field<&C::up>("up");
    c.field<&C::down>("down");
    c.field<&C::right>("right");
    c.field<&C::left>("left");
    c.field<&C::minimumEuler>("minimumEuler");
    c.field<&C::maxiimumEuler>("maxiimumEuler");
    c.operation<&C::Up>("Up");
    c.operation<&C::Down>("Down");
    c.operation<&C::Left>("Left");
    c.operation<&C::Right>("Right");
    c.operation<&C::DisableAllMovements>("DisableAllMovements");
}

void CameraMovementController::Up() {
    up = true;
    down = false;
}

void CameraMovementController::Down() {
    up = false;
    down = true;
}

void CameraMovementController::Left() {
    right = false;
    left = true;
}

void CameraMovementController::Right() {
    right = true;
    left = false;
}

void CameraMovementController::DisableAllMovements() {
    up = down = right = left = false;
}

void CameraMovementController::onFrame() {
    const float dt = world().time().deltaTime();
    const float t = host::clamp01(dt);
    host::Transform& pose = transform();
    // Each step reads the angles afresh, so it sees what an earlier step of this frame did.
    if (host::Vector3 e = pose.eulerAngles(); up && e.x >= kLevel) {
        minimumEuler = {kLevel, e.y, e.z};
        pose.setEulerAngles(e + (minimumEuler - e) * t);
    }
    if (host::Vector3 e = pose.eulerAngles(); down && e.x <= kStopTilting) {
        maxiimumEuler = {kLowest, e.y, e.z};
        pose.setEulerAngles(e + (maxiimumEuler - e) * t);
    }
    if (host::Vector3 e = pose.eulerAngles(); right && e.y <= kRightLimit) {
        minimumEuler = {e.x, kRightTarget, e.z};
        pose.setEulerAngles(host::moveTowards(e, minimumEuler, kSwingSpeed * dt));
    }
    if (host::Vector3 e = pose.eulerAngles(); left && e.y >= kLeftLimit) {
        maxiimumEuler = {e.x, kLeftTarget, e.z};
        pose.setEulerAngles(host::moveTowards(e, maxiimumEuler, kSwingSpeed * dt));
    }
}
