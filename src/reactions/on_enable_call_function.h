#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

class OnEnableCheckSprites;

namespace host {
class Button;
}

/// Resets a row of images when its object is activated; with `hasDisableFunction`, its deactivation makes
/// `attackBtn` unusable and shows `adBtn` in its place.
class OnEnableCallFunction : public host::Component {
  public:
    host::Ref<::OnEnableCheckSprites> _OnEnableCheckSprites;
    bool hasDisableFunction = false;
    host::Ref<host::SceneObject> adBtn;
    host::Ref<host::Button> attackBtn;

    void onActivate() override;
    void onDeactivate() override;
    static void describe(host::ClassBuilder& c);
};
