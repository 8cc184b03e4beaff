#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

#include <string>
#include <vector>

namespace host {

struct ClassInfo;
struct FieldInfo;

/// Shows `marker` exactly while any of the bool fields `flags` of the `component` on `source` is true: an
/// attack button marks the attack that is armed, however it was armed (its own button, a reward, a
/// delayed arming) and until whatever disarms it. The fields are looked up by name once, at start; a name
/// that is not a bool field of that type is reported once and ignored.
class FlagMarker : public Component {
  public:
    Ref<SceneObject> source;
    std::string component;
    std::vector<std::string> flags;
    Ref<SceneObject> marker;

    void onStart() override;
    void onFrame() override;
    static void describe(ClassBuilder& c);

  private:
    const ClassInfo* type_ = nullptr;
    std::vector<const FieldInfo*> fields_;
};

} // namespace host
