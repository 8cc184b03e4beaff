#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

#include <utility>
#include <vector>

namespace host {

class Renderer;
class SceneObject;

/// Fades out every renderer of its object and of the object's children over `duration` seconds of game
/// time, then removes the object: how the debris budget lets old pieces go without popping.
class FadeOut : public Component {
  public:
    float duration = 0.75f;

    /// Starts fading `object` out over `seconds`; a fade already under way goes on as it was.
    static void start(SceneObject& object, float seconds);

    void onStart() override;
    void onFrame() override;
    static void describe(ClassBuilder& c);

  private:
    float elapsed_ = 0;
    std::vector<std::pair<Ref<Renderer>, float>> from_; // each renderer and its alpha when the fade began
};

} // namespace host
