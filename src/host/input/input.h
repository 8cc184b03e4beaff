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
    virtual void pointerPressed(Vector2 at) = 0;
    virtual void pointerMoved(Vector2 to) = 0;
    virtual void pointerReleased() = 0;
    virtual void buttonPressed(std::string_view name) = 0;
    virtual void buttonReleased(std::string_view name) = 0;
};

/// Pointer and virtual-button state for this frame, and the current widget selection. The frontend
/// writes it before a frame; components read it. Screen pixels count from the top-left corner, y down.
class Input {
  public:
    [[nodiscard]] Vector2 pointerPosition() const { return position_; }
    /// The primary pointer went down this frame.
    [[nodiscard]] bool pointerDown() const { return downThisFrame_; }
    [[nodiscard]] bool pointerHeld() const { return held_; }
    /// The primary pointer went up this frame.
    [[nodiscard]] bool pointerUp() const { return upThisFrame_; }
    /// A virtual button ("Fire1") went down this frame.
    [[nodiscard]] bool buttonDown(std::string_view name) const;
    [[nodiscard]] bool buttonHeld(std::string_view name) const;

    /// The widget object selected by the last press, or null; a press on no widget clears it, and a
    /// widget that is hidden (inactive in the hierarchy) is no longer selected.
    [[nodiscard]] SceneObject* selection() const;
    void setSelection(SceneObject* object) { selection_ = Ref<SceneObject>(object); }

    [[nodiscard]] int screenWidth() const { return screenWidth_; }
    [[nodiscard]] int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height) {
        screenWidth_ = width;
        screenHeight_ = height;
    }

    // The frontend's side.
    void pressPointer(Vector2 at);
    void movePointer(Vector2 to);
    void releasePointer();
    /// `byWidget`: an on-screen widget presses the button for the pointer that holds it; listeners hear of
    /// the pointer only, so a recorded session does not press the button twice when it replays.
    void pressButton(std::string_view name, bool byWidget = false);
    void releaseButton(std::string_view name, bool byWidget = false);
    /// Clears what happened "this frame".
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

    Vector2 position_;
    bool held_ = false, downThisFrame_ = false, upThisFrame_ = false;
    std::vector<Button> buttons_;
    mutable Ref<SceneObject> selection_; // cleared on reading once its widget is hidden
    int screenWidth_ = 1280, screenHeight_ = 720;
    InputListener* listener_ = nullptr;
};

} // namespace host
