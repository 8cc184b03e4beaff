/*
 * Once per frame queued clicks are played first, then pointer presses, moves and lifts become
 * calls on a widget's components. Hit testing walks the active rects in scene order and climbs
 * from the hit to an object that takes pointers. The press list remembers that object, so drags
 * and the release go to it without a new hit test; the release tests again only to decide on a
 * click. Handlers may deactivate or destroy widgets, so widgets are held as Refs between events.
 */
#include "host/ui/ui_system.h"

#include "host/input/input.h"
#include "host/scene/world_api.h"
#include "host/ui/rect_transform.h"
#include "host/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
// The walk starts at the object itself. One group with blocksRaycasts off is enough, and a group
// further in cannot turn rays back on.
bool blocked(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->transform().parent())
        if (const auto* group = p->findComponent<CanvasGroup>(); group && !group->blocksRaycasts) return true;
    return false;
}

bool takesPointer(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->isActiveAndEnabled() && c->receivesPointer()) return true;
    return false;
}

// An image with raycastTarget is hit even when nothing on its object wants pointers, so it can
// cover widgets behind it.
bool catchesRays(const SceneObject& o) {
    if (takesPointer(o)) return true;
    const auto* image = o.findComponent<Image>();
    return image && image->isActiveAndEnabled() && image->raycastTarget;
}
} // namespace

float UiSystem::scale() const {
    const float w = float(world_.screenWidth()), h = float(world_.screenHeight());
    // At 2400x1080 the geometric mean gives about 1.68 and the shorter side 1.5, so the result is
    // 1.5; at 1024x768 the mean, about 0.92, is the smaller.
    return std::min(std::sqrt(w * h / (kReferenceWidth * kReferenceHeight)),
                    std::min(w, h) / kReferenceHeight);
}

SceneObject* UiSystem::widgetAt(Vector2 point) const {
    // Later widgets draw over earlier ones, so the last hit in scene order is the one on top.
    SceneObject* hit = nullptr;
    for (Component* c : world_.active<RectTransform>().inSceneOrder()) {
        SceneObject& o = c->object();
        const auto* rect = o.findComponent<RectTransform>();
        // An object is tested once, against the rect that findComponent returns.
        if (rect != c || !catchesRays(o) || blocked(o)) continue;
        if (rect->screenRect().contains(point)) hit = &o;
    }
    // The climb starts from the topmost hit and does not fall back to a widget beneath it, so an
    // image with no pointer-taking ancestor yields null.
    for (SceneObject* o = hit; o; o = o->transform().parent())
        if (takesPointer(*o)) return o;
    return nullptr;
}

void UiSystem::send(SceneObject& target, void (*event)(Component&, const PointerEvent&),
                    const PointerEvent& e) {
    const auto& components = target.components();
    // The size is read again on each turn and the list is indexed, so a handler that changes the
    // list leaves no stale iterator here.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c.isActiveAndEnabled() && c.receivesPointer()) world_.runAs(c, [&] { event(c, e); });
        // A handler that deactivates the object ends the event for the components after it.
        if (!target.activeInHierarchy()) break;
    }
}

namespace {
void down(Component& c, const PointerEvent& e) {
    c.onPointerDown(e);
}
void drag(Component& c, const PointerEvent& e) {
    c.onPointerDrag(e);
}
void up(Component& c, const PointerEvent& e) {
    c.onPointerUp(e);
}
void click(Component& c, const PointerEvent& e) {
    c.onPointerClick(e);
}
} // namespace

void UiSystem::runClicks() {
    std::vector<Ref<SceneObject>> clicks;
    // The queue is emptied before a handler runs, so a click queued by a handler waits for the
    // next call.
    clicks.swap(clicks_);
    for (const Ref<SceneObject>& ref : clicks) {
        SceneObject* widget = ref.get();
        // The widget may have gone or been deactivated since it was queued, perhaps by an earlier
        // click in this batch.
        if (!widget || !widget->activeInHierarchy()) continue;
        PointerEvent e;
        if (const auto* rect = widget->findComponent<RectTransform>()) {
            Vector2 c = rect->screenRect().center();
            e.x = c.x;
            e.y = c.y;
        }
        world_.input().setSelection(widget);
        send(*widget, down, e);
        send(*widget, up, e);
        send(*widget, click, e);
    }
}

UiSystem::Press* UiSystem::pressOf(int pointer) {
    for (Press& p : presses_)
        if (p.pointer == pointer) return &p;
    return nullptr;
}

bool UiSystem::heldByAnyPointer(const SceneObject& widget) const {
    for (const Press& p : presses_)
        if (p.widget.get() == &widget) return true;
    return false;
}

// Needs both the stored press and the live pointer: sliding off the widget gives false, sliding
// back while still held gives true again.
bool UiSystem::pressedUnderPointer(const SceneObject& widget) const {
    const auto* rect = widget.findComponent<RectTransform>();
    if (!rect) return false;
    for (const Press& p : presses_) {
        if (p.widget.get() != &widget) continue;
        const Input::Pointer* at = world_.input().pointer(p.pointer);
        if (at && at->held && rect->screenRect().contains(at->position)) return true;
    }
    return false;
}

void UiSystem::press(int pointer, const PointerEvent& e) {
    Input& input = world_.input();
    // A pointer pressed again without a release between (a script's second `down`) ends its first press.
    if (pressOf(pointer)) release(pointer, e, false);
    SceneObject* widget = widgetAt({e.x, e.y});
    if (!widget) input.makePrimary(pointer);
    // Uses the hit before the check below can empty it, so a primary press on a widget held by
    // another pointer still selects it.
    if (input.primaryPointer() == pointer) input.setSelection(widget);
    // A widget is not taken from the pointer that holds it: this one holds nothing until it lifts.
    if (widget && heldByAnyPointer(*widget)) widget = nullptr;
    // Stored before the down event goes out, so a handler that asks pressedUnderPointer already
    // finds this press.
    presses_.push_back({pointer, Ref<SceneObject>(widget)});
    if (widget) send(*widget, down, e);
}

void UiSystem::release(int pointer, const PointerEvent& e, bool clicks) {
    Press* held = pressOf(pointer);
    if (!held) return;
    SceneObject* widget = held->widget.get();
    // Erasing invalidates held, which is why the widget was read out first. The press is also gone
    // before the up handlers run.
    presses_.erase(presses_.begin() + (held - presses_.data()));
    if (!widget) return;
    send(*widget, up, e);
    // Letting go elsewhere, or an up handler that deactivates the widget, gives an up without a
    // click.
    if (clicks && widget->activeInHierarchy() && widgetAt({e.x, e.y}) == widget) send(*widget, click, e);
}

void UiSystem::processInput() {
    runClicks();
    // Pointers in the order they went down, so that the first of two on one widget holds it. Handlers
    // never add pointers, but the list is read by index all the same.
    const Input& input = world_.input();
    for (std::size_t i = 0; i < input.pointers().size(); ++i) {
        const Input::Pointer p = input.pointers()[i];
        const PointerEvent e{p.id, p.position.x, p.position.y, p.position.x - p.previous.x,
                             p.position.y - p.previous.y};
        // The frame of the press sends no drag. A pointer that goes down and lifts within one
        // frame gets its press here and its release below.
        if (p.downThisFrame) {
            press(p.id, e);
        } else if (p.held && (e.deltaX != 0 || e.deltaY != 0)) {
            const Press* held = pressOf(p.id);
            if (SceneObject* widget = held ? held->widget.get() : nullptr) send(*widget, drag, e);
        }
        if (p.upThisFrame) release(p.id, e, true);
    }
}

} // namespace host
