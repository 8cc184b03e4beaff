#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

namespace host {
class Button;
}

/// Keeps `btn` unusable exactly while its own object is active.
class OnEnableDisableInteractable : public host::Component {
  public:
    host::Ref<host::Button> btn;

    void onActivate() override;
    void onDeactivate() override;
    static void describe(host::ClassBuilder& c);
};
