/*
 * Puts a given text into the Text on its own object, and in onFrame enables that Text and the
 * Image only while no notice in yieldTo is active.
 */
#include "host/ui/hint_line.h"

#include "host/meta/class_registry.h"
#include "host/ui/widgets.h"

#include <algorithm>

namespace host {

HOST_COMPONENT(HintLine)

void HintLine::describe(ClassBuilder& c) {
    c.field<&HintLine::yieldTo>("yieldTo");
    c.operation<&HintLine::Show>("Show");
}

void HintLine::Show(std::string text) {
    if (auto* line = object().findComponent<Text>()) line->text = std::move(text);
}

void HintLine::onFrame() {
    // An empty list, or one whose references are all null, leaves the line shown.
    const bool shown = std::none_of(yieldTo.begin(), yieldTo.end(), [](const Ref<SceneObject>& notice) {
        const SceneObject* o = notice.get();
        return o && o->activeInHierarchy();
    });
    for (Component* c : {static_cast<Component*>(object().findComponent<Text>()),
                         static_cast<Component*>(object().findComponent<Image>())})
        if (c && c->enabled() != shown) c->setEnabled(shown);
}

} // namespace host
