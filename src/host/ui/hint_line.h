#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

#include <string>
#include <vector>

namespace host {

/// The interface's one line of advice. Buttons bind `HintLine.Show` to say what they armed and how to
/// fire it; while any of `yieldTo` (notices such as "Mine placed") shows, the line steps aside, so the
/// player reads one line at a time. Its object stays active: only its Text and Image are switched.
class HintLine : public Component {
  public:
    std::vector<Ref<SceneObject>> yieldTo;

    void Show(std::string text);
    void onFrame() override;
    static void describe(ClassBuilder& c);
};

} // namespace host
