#pragma once

#include "host/math/quaternion.h"
#include "host/math/vector2.h"
#include "host/meta/settings_record.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

namespace host {

class Transform;

/// How opaque a joystick is drawn: idleAlpha while nobody holds it, pressedAlpha while held.
class AlphaControll : public SettingsRecord {
  public:
    float idleAlpha = 0.5f;
    float pressedAlpha = 1;
    static void describe(RecordBuilder& r);
};

/// An on-screen drag pad. A press on it puts the stick at the touch point and the drag that follows moves
/// it, up to `radius` interface units from the pad's centre; coordinate() is the stick's offset divided by
/// the radius, each axis in -1..1 with y up. Let go, the stick returns: each physics step takes
/// offset × returnRate × step off its offset until practically none is left (a returnRate of 0 or less,
/// or one fast enough to overshoot in one step, snaps it back). `handle`, if set, is the interface element
/// drawn as the stick; its place follows the stick. Switched off, the pad takes no input and is not drawn.
///
/// The game derives its own joystick from this pad; the pad alone is the scene type "JoystickPad".
class JoystickPad : public Component {
  public:
    Ref<SceneObject> handle;
    float radius = 60;
    float returnRate = 10;
    host::AlphaControll AlphaControll;

    [[nodiscard]] Vector2 coordinate() const { return coordinate_; }
    /// From the press on the pad until its release (or endPress).
    [[nodiscard]] bool pressed() const { return pressed_; }
    [[nodiscard]] bool held() const { return pressed_; }
    /// How opaque the pad is drawn now.
    [[nodiscard]] float alpha() const;
    /// Turns `target` toward the horizontal direction (x, 0, y) of the coordinate, by the share
    /// frame-step × speed of the way; with the stick in the centre, nothing.
    void rotate(Transform& target, float speed) const;
    /// Ends the press as if the pointer were lifted: the stick starts returning, and later drags of that
    /// pointer move nothing.
    void endPress();

    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onDeactivate() override;
    void onPhysicsStep() override;
    [[nodiscard]] bool receivesPointer() const override { return true; }
    static void describe(ClassBuilder& c);

  private:
    void moveTo(const PointerEvent& e);
    void placeHandle();

    Vector2 coordinate_;
    bool pressed_ = false;
};

} // namespace host
