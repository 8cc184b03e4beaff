#pragma once

#include "host/math/vector2.h"
#include "host/scene/contact.h"
#include "host/scene/frame_system.h"
#include "host/scene/ref.h"

#include <vector>

namespace host {

class WorldApi;

/// Turns the pointers into widget events at the start of each frame: press, drag, release and click go
/// to the components of the widget under a pointer (or the nearest ancestor that takes pointer events).
/// Each pointer keeps the widget it pressed until it lifts: its drags and its release go there, and a
/// second pointer that comes down on a widget another one holds presses nothing. The current selection
/// follows the primary pointer's presses (Input): a press of it on no widget clears the selection.
class UiSystem final : public FrameSystem {
  public:
    /// Interface units are laid out for a 1280x720 screen; other sizes scale by the geometric mean of the
    /// two ratios, so portrait and landscape phones read alike, but never beyond the shorter side's ratio
    /// to 720, so that a screen longer than 16:9 (2400x1080) still fits a panel laid out for 720 units.
    static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

    explicit UiSystem(WorldApi& world) : world_(world) {}

    [[nodiscard]] float scale() const;
    /// The topmost active widget at a screen point that takes pointer events, or null.
    [[nodiscard]] SceneObject* widgetAt(Vector2 point) const;
    /// Presses and releases a widget in the next frame's input step, as a tap on it would.
    void queueClick(SceneObject& widget) { clicks_.push_back(Ref<SceneObject>(&widget)); }
    /// A pointer that pressed this widget is still down and over it: what a button shows as pressed.
    [[nodiscard]] bool pressedUnderPointer(const SceneObject& widget) const;

    /// Step 2 of the frame, after a freshly loaded scene has started.
    void processInput();
    void dispatchInput() override { processInput(); }

  private:
    /// The widget a held pointer pressed; empty when it went down on no widget or on a held one.
    struct Press {
        int pointer;
        Ref<SceneObject> widget;
    };

    void send(SceneObject& target, void (*event)(Component&, const PointerEvent&), const PointerEvent& e);
    void runClicks();
    void press(int pointer, const PointerEvent& e);
    void release(int pointer, const PointerEvent& e, bool click);
    [[nodiscard]] Press* pressOf(int pointer);
    [[nodiscard]] bool heldByAnyPointer(const SceneObject& widget) const;

    WorldApi& world_;
    std::vector<Press> presses_;
    std::vector<Ref<SceneObject>> clicks_;
};

} // namespace host
