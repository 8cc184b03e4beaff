#pragma once

#include "host/prefs/player_settings.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"

#include <optional>

namespace host {

class Slider;
class Text;

/// The player's settings panel: two sliders (sound volume and camera-shake strength, 0 to 100) and a
/// reduced-motion switch whose label tells its state. It shows the stored settings when it starts, and
/// applies every change at once; it stores a change at once too, except while the pointer is held (a
/// slider being dragged), when it stores the last value as the pointer lets go (or the panel goes). Each
/// widget is optional.
class SettingsPanel : public Component {
  public:
    Ref<Slider> volumeSlider;
    Ref<Slider> shakeSlider;
    Ref<Text> reducedMotionText;

    void onStart() override;
    void onFrame() override;
    void onDeactivate() override;
    void onDestroy() override;
    void SetVolume(float percent);
    void SetShakeStrength(float percent);
    void ToggleReducedMotion();
    static void describe(ClassBuilder& c);

  private:
    void show();
    template <typename Change> void change(Change&& edit);
    void store();

    std::optional<PlayerSettings> pending_; // applied, not yet stored
};

} // namespace host
