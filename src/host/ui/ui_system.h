#pragma once

#include "host/math/vector2.h"
#include "host/scene/contact.h"
#include "host/scene/frame_system.h"
#include "host/scene/ref.h"

#include <vector>

namespace host {

class World;

/// Turns the pointer into widget events at the start of each frame: press, drag, release and click go
/// to the components of the widget under the pointer (or the nearest ancestor that takes pointer events),
/// and the current selection follows the last pressed widget; a press on no widget clears it.
class UiSystem final : public FrameSystem {
  public:
    /// Interface units are laid out for a 1280x720 screen; other sizes scale by the geometric mean of the
    /// two ratios, so portrait and landscape phones read alike, but never beyond the shorter side's ratio
    /// to 720, so that a screen longer than 16:9 (2400x1080) still fits a panel laid out for 720 units.
    static constexpr float kReferenceWidth = 1280, kReferenceHeight = 720;

    explicit UiSystem(World& world) : world_(world) {}

    [[nodiscard]] float scale() const;
    /// The topmost active widget at a screen point that takes pointer events, or null.
    [[nodiscard]] SceneObject* widgetAt(Vector2 point) const;
    /// Presses and releases a widget in the next frame's input step, as a tap on it would.
    void queueClick(SceneObject& widget) { clicks_.push_back(Ref<SceneObject>(&widget)); }

    /// Step 1 of the frame.
    void processInput();
    void beforeFrame() override { processInput(); }

  private:
    void send(SceneObject& target, void (*event)(Component&, const PointerEvent&), const PointerEvent& e);

    World& world_;
    Ref<SceneObject> pressed_;
    Vector2 lastPosition_;
    std::vector<Ref<SceneObject>> clicks_;
};

} // namespace host
