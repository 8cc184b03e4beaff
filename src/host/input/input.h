#pragma once

#include "host/math/vector2.h"
#include "host/scene/ref.h"

#include <string>
#include <string_view>
#include <vector>

namespace host {

/// Hears every change the frontend makes to the input, in order (a session recorder).
class InputListener {
  public:
    virtual ~InputListener() = default;
    virtual void pointerPressed(int pointer, Vector2 at) = 0;
    virtual void pointerMoved(int pointer, Vector2 to) = 0;
    virtual void pointerReleased(int pointer) = 0;
    virtual void buttonPressed(std::string_view name) = 0;
    virtual void buttonReleased(std::string_view name) = 0;
};

/// Pointer and virtual-button state for this frame, and the current widget selection. The frontend
/// writes it before a frame; components read it. Screen pixels count from the top-left corner, y down.
///
/// Every finger is a pointer of its own (ids 0 to kMaxFingers - 1), and the mouse is one more (kMouse).
/// Widgets take their events from each pointer apart (UiSystem); the game's own reads (pointerDown,
/// pointerPosition) are of one of them, the primary pointer:
/// - a pointer that goes down on no widget (a finger in the room) becomes the primary pointer;
/// - while the primary pointer is not held, any pointer that goes down or moves becomes it;
/// - otherwise it stays the primary pointer, lifted or not, and its last position stands.
/// With one pointer that is simply the pointer. The first rule needs the widgets, so UiSystem applies it
/// when it takes the frame's presses; the second applies as the frontend writes.
class Input {
  public:
    static constexpr int kMouse = -1;
    static constexpr int kMaxFingers = 16;

    struct Pointer {
        int id = kMouse;
        Vector2 position;
        Vector2 previous; // where it was when the last frame ended
        bool held = false, downThisFrame = false, upThisFrame = false;
    };

    /// The primary pointer's position (its last one once lifted).
    [[nodiscard]] Vector2 pointerPosition() const { return primary().position; }
    /// The primary pointer went down this frame.
    [[nodiscard]] bool pointerDown() const { return primary().downThisFrame; }
    [[nodiscard]] bool pointerHeld() const { return primary().held; }
    /// The primary pointer went up this frame.
    [[nodiscard]] bool pointerUp() const { return primary().upThisFrame; }
    [[nodiscard]] int primaryPointer() const { return primary_; }
    /// UiSystem's side of the primary pointer's rules: `id` went down on no widget.
    void makePrimary(int id);

    /// The mouse and every finger that is down or was lifted this frame (and the primary pointer, lifted
    /// or not), in the order of their latest presses.
    [[nodiscard]] const std::vector<Pointer>& pointers() const { return pointers_; }
    /// A pointer by id, or null when that finger is not down.
    [[nodiscard]] const Pointer* pointer(int id) const;
    [[nodiscard]] static bool validPointer(int id) { return id == kMouse || (id >= 0 && id < kMaxFingers); }

    /// A virtual button ("Fire1") went down this frame.
    [[nodiscard]] bool buttonDown(std::string_view name) const;
    [[nodiscard]] bool buttonHeld(std::string_view name) const;

    /// The widget object selected by the primary pointer's last press, or null; its press on no widget
    /// clears it, and a widget that is hidden (inactive in the hierarchy) is no longer selected.
    [[nodiscard]] SceneObject* selection() const;
    void setSelection(SceneObject* object) { selection_ = Ref<SceneObject>(object); }

    [[nodiscard]] int screenWidth() const { return screenWidth_; }
    [[nodiscard]] int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }

    // The frontend's side. A pointer id outside the valid range is ignored.
    void pressPointer(int id, Vector2 at);
    void movePointer(int id, Vector2 to);
    void releasePointer(int id);
    /// The mouse.
    void pressPointer(Vector2 at) { pressPointer(kMouse, at); }
    void movePointer(Vector2 to) { movePointer(kMouse, to); }
    void releasePointer() { releasePointer(kMouse); }
    /// `byWidget`: an on-screen widget presses the button for the pointer that holds it; listeners hear of
    /// the pointer only, so a recorded session does not press the button twice when it replays.
    void pressButton(std::string_view name, bool byWidget = false);
    void releaseButton(std::string_view name, bool byWidget = false);
    /// Clears what happened "this frame"; lifted fingers go, but for the primary pointer's last place.
    void endFrame();
    /// One listener at most; null stops listening.
    void setListener(InputListener* listener) { listener_ = listener; }

  private:
    struct Button {
        std::string name;
        bool held = false, downThisFrame = false;
    };
    Button* findButton(std::string_view name);
    const Button* findButton(std::string_view name) const;
    Pointer* findPointer(int id);
    [[nodiscard]] const Pointer& primary() const;
    /// A pointer that goes down or moves takes over a primary pointer that is not held.
    void takeOverIdlePrimary(int id);

    std::vector<Pointer> pointers_{Pointer{}}; // the mouse is always there
    int primary_ = kMouse;
    std::vector<Button> buttons_;
    mutable Ref<SceneObject> selection_; // cleared on reading once its widget is hidden
    int screenWidth_ = 1280, screenHeight_ = 720;
    InputListener* listener_ = nullptr;
};

} // namespace host
