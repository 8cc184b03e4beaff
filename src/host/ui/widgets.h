#pragma once

#include "host/math/color.h"
#include "host/meta/binding.h"
#include "host/scene/component.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace host {

/// A named picture.
struct Sprite {
    std::string name;
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

template <> struct FieldType<Sprite> {
    static bool read(FieldReader& r, Sprite& s);
    static void dump(const Sprite& s, nlohmann::json& out);
};

/// A pressable button: a click runs its bindings while it is interactable.
class Button : public Component {
  public:
    bool interactable = true;
    std::vector<Binding> onClick;
    Color normalColor{1, 1, 1, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Interactable itself and under no group that forbids it.
    [[nodiscard]] bool isInteractable() const;
    /// How strongly a press on the button while it was not interactable still shows, from 1 right after
    /// the press down to 0 a moment later (unscaled time, so it shows in slow motion and pause too).
    [[nodiscard]] float refusalCue() const;
    void onPointerDown(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
    [[nodiscard]] bool receivesPointer() const override { return true; }
    static void describe(ClassBuilder& c);

  private:
    double refusedAt_ = -1; // unscaled time of the last press that was refused
};

class Image : public Component {
  public:
    Sprite sprite;
    Color color{1, 1, 1, 1};
    float fillAmount = 1;
    bool raycastTarget = true;
    static void describe(ClassBuilder& c);
};

class Text : public Component {
  public:
    std::string text;
    Color color{0.1f, 0.1f, 0.1f, 1};
    float fontSize = 24;
    static void describe(ClassBuilder& c);
};

/// A value between minValue and maxValue, set by dragging along the widget; every change runs
/// onValueChanged with the new value, then the listeners that code added. A value written into an active
/// slider by name (the session runner's `set`) is a change like a drag; the scene data's value is where
/// the slider starts.
class Slider : public Component {
  public:
    using ValueListener = std::function<void(float)>;

    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    bool interactable = true;
    std::vector<Binding> onValueChanged;

    void setValue(float v);
    /// Runs `listener` with every new value for as long as `owner` lives, as a handler of `owner`.
    void addValueListener(Component& owner, ValueListener listener);
    void onPointerDown(const PointerEvent& e) override { dragTo(e.x); }
    void onPointerDrag(const PointerEvent& e) override { dragTo(e.x); }
    [[nodiscard]] bool receivesPointer() const override { return true; }
    static void describe(ClassBuilder& c);

  private:
    /// Listeners belong to the slider they were added to: a copy of a slider starts without any.
    struct Listeners {
        std::vector<std::pair<Ref<Component>, ValueListener>> entries;
        Listeners() = default;
        Listeners(const Listeners&) {}
        Listeners& operator=(const Listeners&) { return *this; }
    };

    void dragTo(float screenX);
    void valueWritten();

    float announced_ = 0; // the value as the bindings and listeners last heard it
    Listeners listeners_;
};

/// Opacity and interactivity for a widget and everything under it.
class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    static void describe(ClassBuilder& c);
};

} // namespace host
