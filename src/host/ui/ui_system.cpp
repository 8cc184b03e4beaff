#include "host/ui/ui_system.h"

#include "host/input/input.h"
#include "host/scene/world.h"
#include "host/ui/rect_transform.h"
#include "host/ui/widgets.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {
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

bool catchesRays(const SceneObject& o) {
    if (takesPointer(o)) return true;
    const auto* image = o.findComponent<Image>();
    return image && image->isActiveAndEnabled() && image->raycastTarget;
}
} // namespace

float UiSystem::scale() const {
    const float w = float(world_.screenWidth()), h = float(world_.screenHeight());
    return std::min(std::sqrt(w * h / (kReferenceWidth * kReferenceHeight)),
                    std::min(w, h) / kReferenceHeight);
}

SceneObject* UiSystem::widgetAt(Vector2 point) const {
    // Later widgets draw over earlier ones, so the last hit in scene order is the one on top.
    SceneObject* hit = nullptr;
    for (Component* c : world_.active<RectTransform>().inSceneOrder()) {
        SceneObject& o = c->object();
        const auto* rect = o.findComponent<RectTransform>();
        if (rect != c || !catchesRays(o) || blocked(o)) continue;
        if (rect->screenRect().contains(point)) hit = &o;
    }
    for (SceneObject* o = hit; o; o = o->transform().parent())
        if (takesPointer(*o)) return o;
    return nullptr;
}

void UiSystem::send(SceneObject& target, void (*event)(Component&, const PointerEvent&),
                    const PointerEvent& e) {
    const auto& components = target.components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component& c = *components[i];
        if (c.isActiveAndEnabled() && c.receivesPointer()) world_.runAs(c, [&] { event(c, e); });
        if (!target.activeInHierarchy()) break;
    }
}

void UiSystem::processInput() {
    Input& input = world_.input();
    static constexpr auto down = [](Component& c, const PointerEvent& e) { c.onPointerDown(e); };
    static constexpr auto drag = [](Component& c, const PointerEvent& e) { c.onPointerDrag(e); };
    static constexpr auto up = [](Component& c, const PointerEvent& e) { c.onPointerUp(e); };
    static constexpr auto click = [](Component& c, const PointerEvent& e) { c.onPointerClick(e); };

    std::vector<Ref<SceneObject>> clicks;
    clicks.swap(clicks_);
    for (const Ref<SceneObject>& ref : clicks) {
        SceneObject* widget = ref.get();
        if (!widget || !widget->activeInHierarchy()) continue;
        PointerEvent e;
        if (const auto* rect = widget->findComponent<RectTransform>()) {
            Vector2 c = rect->screenRect().center();
            e.x = c.x;
            e.y = c.y;
        }
        input.setSelection(widget);
        send(*widget, down, e);
        send(*widget, up, e);
        send(*widget, click, e);
    }

    const Vector2 p = input.pointerPosition();
    PointerEvent e{0, p.x, p.y, p.x - lastPosition_.x, p.y - lastPosition_.y};
    if (input.pointerDown()) {
        SceneObject* widget = widgetAt(p);
        pressed_ = Ref<SceneObject>(widget);
        input.setSelection(widget);
        if (widget) send(*widget, down, e);
    } else if (input.pointerHeld() && (e.deltaX != 0 || e.deltaY != 0)) {
        if (SceneObject* widget = pressed_.get()) send(*widget, drag, e);
    }
    if (input.pointerUp()) {
        if (SceneObject* widget = pressed_.get()) {
            send(*widget, up, e);
            if (widget->activeInHierarchy() && widgetAt(p) == widget) send(*widget, click, e);
        }
        pressed_.reset();
    }
    lastPosition_ = p;
}

} // namespace host
