#pragma once

#include "host/meta/binding.h"
#include "host/scene/component.h"

#include <string>
#include <vector>

namespace host {

/// A widget held rather than clicked: a press runs onPress and the end of that press runs onRelease, also
/// when the widget is switched off while held, so that what the press started always stops. Nothing runs
/// while it is not interactable.
class HoldButton : public Component {
  public:
    bool interactable = true;
    std::vector<Binding> onPress;
    std::vector<Binding> onRelease;

    [[nodiscard]] bool held() const { return held_; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override { release(); }
    void onDeactivate() override;
    [[nodiscard]] bool receivesPointer() const override { return true; }
    static void describe(ClassBuilder& c);

  private:
    void release();

    bool held_ = false;
};

/// A widget that holds a virtual input button ("Fire1") down while the pointer holds it, as a key or a
/// gamepad button would on the desktop.
class InputButton : public Component {
  public:
    std::string button = "Fire1";

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override { release(); }
    void onDeactivate() override { release(); }
    [[nodiscard]] bool receivesPointer() const override { return true; }
    static void describe(ClassBuilder& c);

  private:
    void release();

    bool held_ = false;
};

} // namespace host
