#pragma once

#include "host/math/vector2.h"
#include "host/scene/component.h"

namespace host {

/// A drag pad: a press on it and the drag that follows move its knob up to `radius` interface units
/// from the pad's centre. coordinate() is the knob's offset divided by the radius, each axis in -1..1
/// with y up. Let go, the knob eases back to the centre at `returnRate` (per second; 0 snaps back). With
/// AlphaControll the pad is drawn faint while nobody touches it.
class Joystick : public Component {
  public:
    float radius = 60;
    float returnRate = 10;
    bool AlphaControll = false;

    [[nodiscard]] Vector2 coordinate() const { return coordinate_; }
    [[nodiscard]] bool held() const { return held_; }
    /// How opaque the pad is drawn now.
    [[nodiscard]] float alpha() const { return AlphaControll && !held_ ? 0.4f : 1.0f; }

    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override { moveTo(e); }
    void onPointerUp(const PointerEvent&) override { held_ = false; }
    void onDeactivate() override;
    void onFrame() override;
    [[nodiscard]] bool receivesPointer() const override { return true; }
    static void describe(ClassBuilder& c);

  private:
    void moveTo(const PointerEvent& e);

    Vector2 coordinate_;
    bool held_ = false;
};

} // namespace host
