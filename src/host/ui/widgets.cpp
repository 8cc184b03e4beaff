/*
 * Widget fields are bound to their scene data names here, and buttons and sliders react to pointer
 * events. A button click runs its bindings unless the button or a group above it forbids that.
 * Slider drags and writes into an active slider meet in setValue, which drops unchanged values,
 * stores the new one, then calls bindings before listeners. The lists are copied before they are
 * run, because a call may change them.
 */
#include "host/ui/widgets.h"

#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"
#include "host/ui/rect_transform.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cmath>

namespace host {

HOST_COMPONENT(Button)
HOST_COMPONENT(Image)
HOST_COMPONENT(Text)
HOST_COMPONENT(Slider)
HOST_COMPONENT(CanvasGroup)

bool FieldType<Sprite>::read(FieldReader& r, Sprite& s) {
    // Null gives an empty name, which dump turns back into null.
    if (r.value().is_null()) {
        s = {};
        return true;
    }
    std::string_view name;
    simdjson::dom::object object;
    // Exactly one key is accepted, so an extra or misspelt one fails instead of being ignored, and
    // s keeps its old name.
    if (r.value().get_object().get(object) != simdjson::SUCCESS || object.size() != 1 ||
        object["sprite"].get_string().get(name) != simdjson::SUCCESS)
        return r.fail("{\"sprite\": NAME} or null");
    s.name.assign(name);
    return true;
}

void FieldType<Sprite>::dump(const Sprite& s, nlohmann::json& out) {
    out = s.name.empty() ? nlohmann::json(nullptr) : nlohmann::json(s.name);
}

void Button::describe(ClassBuilder& c) {
    c.field<&Button::interactable>("interactable");
    c.field<&Button::onClick>("onClick");
    c.field<&Button::normalColor>("normalColor");
    c.field<&Button::disabledColor>("disabledColor");
}

bool Button::isInteractable() const {
    if (!interactable) return false;
    // Begins at the button's own object and goes up to the root; one forbidding group is enough,
    // whatever the groups below it say.
    for (const SceneObject* o = &object(); o; o = o->transform().parent())
        if (const auto* group = o->findComponent<CanvasGroup>(); group && !group->interactable) return false;
    return true;
}

namespace {
constexpr double kRefusalCueSeconds = 0.45;
}

float Button::refusalCue() const {
    // Negative means that no press has been refused yet.
    if (refusedAt_ < 0) return 0;
    const double since = world().time().unscaledTime() - refusedAt_;
    // A linear fade: 0.09 seconds after the press it is 1 - 0.09 / 0.45 = 0.8, and from 0.45
    // seconds on it is 0.
    return since < 0 || since >= kRefusalCueSeconds ? 0 : float(1 - since / kRefusalCueSeconds);
}

void Button::onPointerDown(const PointerEvent&) {
    if (!isInteractable()) refusedAt_ = world().time().unscaledTime();
}

void Button::onPointerClick(const PointerEvent&) {
    // Asked again at the click, since the answer may have changed after the press.
    if (!isInteractable()) return;
    // A binding may change or remove this button; the list is copied first.
    const std::vector<Binding> bindings = onClick;
    for (const Binding& b : bindings)
        b.invoke(world());
}

void Image::describe(ClassBuilder& c) {
    c.field<&Image::sprite>("sprite");
    c.field<&Image::color>("color");
    c.field<&Image::fillAmount>("fillAmount");
    c.field<&Image::raycastTarget>("raycastTarget");
}

void Text::describe(ClassBuilder& c) {
    c.field<&Text::text>("text");
    c.field<&Text::color>("color");
    c.field<&Text::fontSize>("fontSize");
}

void Slider::describe(ClassBuilder& c) {
    c.field<&Slider::minValue>("minValue");
    c.field<&Slider::maxValue>("maxValue");
    c.field<&Slider::wholeNumbers>("wholeNumbers");
    c.field<&Slider::value>("value").afterWrite(
        [](Component& self) { static_cast<Slider&>(self).valueWritten(); });
    c.field<&Slider::interactable>("interactable");
    c.field<&Slider::onValueChanged>("onValueChanged");
}

void Slider::setValue(float v) {
    // Limits given the wrong way round are put in order for the clamp: minValue 10 and maxValue 0
    // allow 0 to 10.
    float lo = minValue < maxValue ? minValue : maxValue, hi = minValue < maxValue ? maxValue : minValue;
    v = clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // An unchanged value calls nobody, which also stops a listener that sets the same value again
    // from recursing.
    if (v == value) return;
    // Both are stored before the calls, so a handler that reads the value or sets another starts
    // from the new state.
    value = announced_ = v;
    const std::vector<Binding> bindings = onValueChanged;
    for (const Binding& b : bindings)
        b.invoke(world(), Arg{v});
    // Listeners whose owner is gone are dropped; one added by a listener hears the next change.
    std::erase_if(listeners_.entries, [](const auto& entry) { return !entry.first; });
    // Each owner is looked up again in the loop, because an earlier listener may have destroyed
    // it.
    const auto listeners = listeners_.entries;
    for (const auto& entry : listeners) // not a structured binding: clang 14 cannot capture one
        if (Component* c = entry.first.get()) world().runAs(*c, [&] { entry.second(v); });
}

void Slider::addValueListener(Component& owner, ValueListener listener) {
    listeners_.entries.emplace_back(Ref<Component>(&owner), std::move(listener));
}

void Slider::valueWritten() {
    if (!isActiveAndEnabled()) {
        announced_ = value; // loading: the slider starts here
        return;
    }
    // The write has already replaced value, so the last announced one is put back first; otherwise
    // setValue would see no change and tell nobody. With 0.7 written over 0.2, value returns to
    // 0.2 and setValue(0.7) then announces the change.
    const float written = value;
    value = announced_;
    setValue(written);
}

void Slider::dragTo(float screenX) {
    if (!interactable) return;
    const auto* rect = object().findComponent<RectTransform>();
    if (!rect) return;
    ScreenRect r = rect->screenRect();
    // Keeps the division below from meeting a zero width.
    if (r.width <= 0) return;
    // On a rect at x 100 and 200 wide, a pointer at 150 is a quarter along, so limits 0 and 10
    // give 2.5. Positions past the edges end at the limits.
    setValue(lerp(minValue, maxValue, (screenX - r.x) / r.width));
}

void CanvasGroup::describe(ClassBuilder& c) {
    c.field<&CanvasGroup::alpha>("alpha");
    c.field<&CanvasGroup::interactable>("interactable");
    c.field<&CanvasGroup::blocksRaycasts>("blocksRaycasts");
}

} // namespace host
