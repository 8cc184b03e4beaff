/*
 * Records each renderer's alpha once at the start, then sets alphas from that record each frame
 * rather than from the last result, and destroys the object when nothing is left.
 */
#include "host/render/fade_out.h"

#include "host/meta/class_registry.h"
#include "host/render/render_components.h"
#include "host/scene/world_api.h"

#include <algorithm>

namespace host {

HOST_COMPONENT(FadeOut)

void FadeOut::describe(ClassBuilder& c) {
    c.field<&FadeOut::duration>("duration");
    c.privateField<&FadeOut::elapsed_>("elapsed");
}

void FadeOut::start(SceneObject& object, float seconds) {
    // A second fade would record alphas that the first had already lowered.
    if (object.findComponent<FadeOut>()) return;
    object.addComponent<FadeOut>().duration = seconds;
}

namespace {
void collect(SceneObject& object, std::vector<std::pair<Ref<Renderer>, float>>& out) {
    for (const auto& c : object.components())
        if (auto* r = dynamic_cast<Renderer*>(c.get())) out.emplace_back(Ref<Renderer>(r), r->color.a);
    for (SceneObject* child : object.transform().children())
        collect(*child, out);
}
} // namespace

void FadeOut::onStart() {
    from_.clear();
    collect(object(), from_);
}

void FadeOut::onFrame() {
    elapsed_ += world().time().deltaTime();
    // With duration 2 and elapsed 0.5, left is 0.75; a zero or negative duration ends the fade at
    // once.
    const float left = duration > 0 ? std::clamp(1 - elapsed_ / duration, 0.0f, 1.0f) : 0;
    for (auto& [renderer, alpha] : from_)
        if (Renderer* r = renderer.get()) r->color.a = alpha * left;
    // Clamping makes the end exactly 0, so testing for equality is enough.
    if (left == 0) world().destroy(object());
}

} // namespace host
