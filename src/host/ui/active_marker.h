#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

namespace host {

/// Shows `marker` exactly while `watched` is active in the hierarchy: a place button marks the place
/// that is switched on, however it was switched on (by the button, by the stored choice at start-up, or
/// by a restart). Checked every frame; it costs two flag reads.
class ActiveMarker : public Component {
  public:
    Ref<SceneObject> watched;
    Ref<SceneObject> marker;

    void onFrame() override;
    static void describe(ClassBuilder& c);
};

} // namespace host
