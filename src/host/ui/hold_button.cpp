/*
 * Turns pointer presses into paired start and stop actions: HoldButton runs lists of bindings,
 * InputButton presses and releases a virtual button. In both, held_ makes the pair: a second press
 * while held is ignored, and a release without a press does nothing. Pointer-up and deactivation
 * both end in release(), so whichever comes first does the work.
 */
#include "host/ui/hold_button.h"

#include "host/input/input.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"
#include "host/ui/widgets.h"

namespace host {

HOST_COMPONENT(HoldButton)
HOST_COMPONENT(InputButton)

namespace {
// The object's own group counts too, and a single non-interactable one anywhere up the chain is
// enough to refuse the press.
bool underInteractableGroups(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->transform().parent())
        if (const auto* group = p->findComponent<CanvasGroup>(); group && !group->interactable) return false;
    return true;
}

void run(WorldApi& world, const std::vector<Binding>& list) {
    // A binding may change or remove the widget; the list is copied first.
    const std::vector<Binding> bindings = list;
    for (const Binding& b : bindings)
        b.invoke(world);
}
} // namespace

void HoldButton::describe(ClassBuilder& c) {
    c.field<&HoldButton::interactable>("interactable");
    c.field<&HoldButton::onPress>("onPress");
    c.field<&HoldButton::onRelease>("onRelease");
    c.privateField<&HoldButton::held_>("held");
}

// held_ is set before the bindings run, so if one of them switches the widget off, onDeactivate
// still finds the press and runs onRelease.
void HoldButton::onPointerDown(const PointerEvent&) {
    if (!interactable || !underInteractableGroups(object()) || held_) return;
    held_ = true;
    run(world(), onPress);
}

// Interactability is not asked here: a widget locked while held must still stop what it started.
// Clearing held_ first keeps a binding that deactivates the widget from running the list twice.
void HoldButton::release() {
    if (!held_) return;
    held_ = false;
    run(world(), onRelease);
}

void HoldButton::onDeactivate() {
    // A scene being torn down runs nothing of its own.
    if (object().destroyed()) {
        held_ = false;
        return;
    }
    release();
}

void InputButton::describe(ClassBuilder& c) {
    c.field<&InputButton::button>("button");
    c.privateField<&InputButton::held_>("held");
}

void InputButton::onPointerDown(const PointerEvent&) {
    if (held_) return;
    held_ = true;
    world().input().pressButton(button, true);
}

// The name is read again here, so `button` must not change during a hold, or a different button
// would be released than was pressed.
void InputButton::release() {
    if (!held_) return;
    held_ = false;
    world().input().releaseButton(button, true);
}

} // namespace host
