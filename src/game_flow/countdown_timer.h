#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"
#include "host/ui/widgets.h"

#include <string>

/// An on-screen countdown from 3 that hides `obj` when it runs out; every activation starts it again.
class CountdwonTimer : public host::Component {
  public:
    host::Ref<host::Text> txt;
    host::Ref<host::SceneObject> obj;

    void onActivate() override;
    void onFrame() override;

    static void describe(host::ClassBuilder& c);

  private:
    float num = 3.4f;
};

namespace game_flow {
/// The number format "0": the nearest whole number, halves away from zero, never "-0".
[[nodiscard]] std::string formatWhole(float value);
} // namespace game_flow
