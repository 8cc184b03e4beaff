#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

namespace host {

class Slider;
class Text;

/// The player's settings panel: two sliders (sound volume and camera-shake strength, 0 to 100) and a
/// reduced-motion switch whose label tells its state. It shows the stored settings when it starts, and
/// stores and applies every change at once. Each widget is optional.
class SettingsPanel : public Component {
  public:
    Ref<Slider> volumeSlider;
    Ref<Slider> shakeSlider;
    Ref<Text> reducedMotionText;

    void onStart() override;
    void SetVolume(float percent);
    void SetShakeStrength(float percent);
    void ToggleReducedMotion();
    static void describe(ClassBuilder& c);

  private:
    void show();
};

} // namespace host
