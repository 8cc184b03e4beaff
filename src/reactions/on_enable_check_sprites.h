#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/ui/widgets.h"

#include <vector>

/// A row of images reset to one picture whenever its object is activated, or on request.
class OnEnableCheckSprites : public host::Component {
  public:
    std::vector<host::Ref<host::Image>> objs;
    host::Sprite s1;

    void onActivate() override;
    /// Gives every image of `objs`, in list order, the sprite `s1`.
    void ResetSprites();
    static void describe(host::ClassBuilder& c);
};
