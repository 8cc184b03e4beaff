/*
 * Describes the interface as a list of boxes, judged from the scene without drawing it. layoutOf
 * first collects the visible widgets in drawing order, with their text measurements and what each
 * does with a press. Only then can it withdraw interactivity from controls that an advertisement
 * or a later box covers, since that needs the whole list. The helpers above it each answer one
 * question about a single object and its ancestors.
 */
#include "host/ui/layout_report.h"

#include "host/scene/world_api.h"
#include "host/ui/ad_layout.h"
#include "host/ui/joystick_pad.h"
#include "host/ui/ui_system.h"
#include "host/ui/widgets.h"

#include <algorithm>

namespace host {

namespace {

template <class T> const T* enabled(const SceneObject& o) {
    const T* c = o.findComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

// Nested groups multiply: 0.5 inside 0.5 gives 0.25, and one at 0 hides everything under it.
// Clamping keeps a value above 1 from undoing a parent's fade.
float groupAlpha(const SceneObject& o) {
    float alpha = 1;
    for (const SceneObject* p = &o; p; p = p->transform().parent())
        if (const auto* group = p->findComponent<CanvasGroup>(); group && group->isActiveAndEnabled())
            alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    return alpha;
}

bool pointerStopped(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->transform().parent())
        if (const auto* group = p->findComponent<CanvasGroup>(); group && !group->blocksRaycasts) return true;
    return false;
}

/// Which of the object's components take the pointer, and whether any of them does something with it.
struct PointerUse {
    bool takes = false, acts = false;
};

// A component that takes the pointer and is not a Button, such as a slider or joystick, counts as
// acting without further tests.
PointerUse pointerUse(const SceneObject& o) {
    PointerUse use;
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled() || !c->receivesPointer()) continue;
        use.takes = true;
        // A button acts when it is interactable and bound to something; a locked one only refuses.
        const auto* button = dynamic_cast<const Button*>(c.get());
        if (!button || (button->isInteractable() && !button->onClick.empty())) use.acts = true;
    }
    return use;
}

// Separates a button that refuses presses from a backdrop: both take the pointer without acting,
// but only the backdrop is to be reported as a blocker.
bool lockedButton(const SceneObject& o) {
    const auto* button = enabled<Button>(o);
    return button && !button->isInteractable();
}

// Buttons, sliders and joysticks count as drawn whatever their colour; an image or text needs some
// opacity, and a text also needs characters.
bool draws(const SceneObject& o) {
    const auto* image = enabled<Image>(o);
    const auto* text = enabled<Text>(o);
    return (image && image->color.a > 0) || enabled<Button>(o) || enabled<Slider>(o) ||
           enabled<JoystickPad>(o) || (text && !text->text.empty() && text->color.a > 0);
}

// Shared edges count as inside, so a backdrop exactly as large as a control covers it, while one
// that leaves any strip free does not.
bool inside(const ScreenRect& inner, const ScreenRect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

/// Room for rounding: a text this much wider or taller than its box still reads as fitting.
constexpr float kFitSlack = 0.5f;

} // namespace

std::vector<WidgetBox> layoutOf(const WorldApi& world) {
    const float scale = world.ui().scale();
    std::vector<WidgetBox> boxes;
    for (const Component* c : world.active<RectTransform>().inSceneOrder()) {
        const SceneObject& o = c->object();
        const auto* rect = o.findComponent<RectTransform>();
        // Comparing with the object's own lookup lists an object once, even if it carries several
        // RectTransforms.
        if (rect != c || groupAlpha(o) <= 0 || !draws(o)) continue;
        WidgetBox box;
        box.object = &o;
        box.rect = rect->screenRect();
        const PointerUse use = pointerUse(o);
        // A bound, interactable button comes out interactive; one without bindings becomes a
        // blocker; a locked one is neither. Under a group that stops the pointer, all three are
        // neither.
        const bool reachable = use.takes && !pointerStopped(o);
        box.interactive = reachable && use.acts;
        box.blocker = reachable && !use.acts && !lockedButton(o);
        if (const auto* text = enabled<Text>(o); text && !text->text.empty()) {
            box.text = text->text;
            // The text is measured at its pixel size, at least 1, to match the box, which is in
            // pixels as well.
            box.fontSize = std::max(1.0f, text->fontSize * scale);
            const TextBlock block = layOutText(*box.text, box.fontSize, box.rect.width);
            box.textLines = int(block.lines.size());
            box.textWidth = block.width;
            box.textHeight = block.height;
            // In a box 100 wide, a block 100.4 wide still fits and one 100.6 wide does not.
            box.textFits =
                block.width <= box.rect.width + kFitSlack && block.height <= box.rect.height + kFitSlack;
            box.textDrawable = fontDraws(*box.text);
        }
        boxes.push_back(std::move(box));
    }
    // A full-screen advertisement takes every press while it is up.
    const std::vector<AdOnScreen> ads = adsOnScreen(world);
    // Only `interactive` is withdrawn; the boxes stay in the list because the widgets still exist
    // behind the advertisement. A banner leaves presses alone.
    if (std::any_of(ads.begin(), ads.end(), [](const AdOnScreen& ad) { return ad.format != "banner"; }))
        for (WidgetBox& box : boxes)
            box.interactive = false;
    // A control under a stopper drawn after it, which covers it whole, cannot be reached.
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; boxes[i].interactive && j < boxes.size(); ++j)
            if (boxes[j].blocker && inside(boxes[i].rect, boxes[j].rect)) boxes[i].interactive = false;
    return boxes;
}

} // namespace host
