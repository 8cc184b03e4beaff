#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

class MousePosition;

/// The fire widget of the held attacks: a press on it starts the armed stream of MousePosition and the
/// release ends it.
class BulletsAttackStarter : public host::Component {
  public:
    host::Ref<::MousePosition> MousePosition;

    void onPointerDown(const host::PointerEvent&) override;
    void onPointerUp(const host::PointerEvent&) override;
    [[nodiscard]] bool receivesPointer() const override { return true; }
    static void describe(host::ClassBuilder& c);
};
