#pragma once

#include "host/ui/rect_transform.h"
#include "host/ui/text_metrics.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

class SceneObject;
class WorldApi;

/// One widget as the player sees it now: where it is drawn, its text, and whether a press can reach it.
struct WidgetBox {
    const SceneObject* object = nullptr;
    ScreenRect rect;
    /// A control the player can press or drag now: it takes the pointer, no group stops the pointer, it
    /// does something (a button with no bindings only stops presses from reaching what lies behind; a
    /// button that is not interactable only refuses them), no full-screen advertisement is up, and no
    /// stopper drawn after it covers it whole.
    bool interactive = false;
    /// Takes presses only to keep them from what lies behind it (a backdrop or a panel's body).
    bool blocker = false;
    std::optional<std::string> text;
    float fontSize = 0; // pixels
    // The text broken into lines for the box's width: how many, and the size of the block they make.
    int textLines = 0;
    float textWidth = 0, textHeight = 0;
    bool textFits = true;     // every line as wide as the box at most, and all lines as tall at most
    bool textDrawable = true; // the font has a glyph for every character of the text
};

/// Every widget drawn now, in drawing order (later over earlier): active, not faded out by its groups, and
/// drawing something (a picture or colour, a button, a slider, a joystick, or a non-empty text).
[[nodiscard]] std::vector<WidgetBox> layoutOf(const WorldApi& world);

} // namespace host
