/*
 * Walks the object's tree to give its renderers one gradient colour at a time; activation restarts
 * the clock, and frames advance it until the last one switches the renderers off.
 */
#include "host/render/fade_over_time.h"

#include "host/meta/class_registry.h"
#include "host/render/render_components.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

#include <algorithm>

namespace host {

HOST_COMPONENT(FadeOverTime)

void FadeOverTime::describe(ClassBuilder& c) {
    c.field<&FadeOverTime::duration>("duration");
    c.field<&FadeOverTime::colorOverTime>("colorOverTime");
    c.privateField<&FadeOverTime::elapsed>("elapsed");
    c.privateField<&FadeOverTime::fading>("fading");
}

void FadeOverTime::onActivate() {
    elapsed = 0;
    fading = true;
    paint(0, true);
}

void FadeOverTime::onFrame() {
    if (!fading) return;
    elapsed += world().time().deltaTime();
    const float progress = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    // Updated before painting, so the frame that reaches 1 also disables the renderers, and later
    // frames return early.
    fading = progress < 1;
    paint(progress, fading);
}

void FadeOverTime::paint(float progress, bool on) {
    const Color color = colorOverTime.evaluate(progress);
    // A lambda cannot name itself, so it is passed in as `self` to recurse.
    const auto visit = [&](SceneObject& o, const auto& self) -> void {
        for (const auto& c : o.components())
            if (auto* r = dynamic_cast<Renderer*>(c.get())) {
                // Without keys the renderers keep their own colours and are just switched on and
                // off.
                if (!colorOverTime.keys.empty()) r->color = color;
                r->setEnabled(on);
            }
        for (SceneObject* child : o.transform().children())
            self(*child, self);
    };
    visit(object(), visit);
}

} // namespace host
