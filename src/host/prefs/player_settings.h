#pragma once

#include <string_view>

namespace host {

class Preferences;
class WorldApi;

/// The player's own settings: sound volume, camera-shake strength and reduced motion. They are stored
/// in the preferences beside the game's values, under keys of their own ("settings.*", which no game key
/// uses), and applied to the host's systems at start-up and whenever they change.
struct PlayerSettings {
    static constexpr std::string_view kVolumeKey = "settings.volume";
    static constexpr std::string_view kShakeKey = "settings.shake";
    static constexpr std::string_view kReducedMotionKey = "settings.reducedMotion";

    int volumePercent = 100;    // a master volume over the game's own sound switch
    int shakePercent = 100;     // the camera shake's strength
    bool reducedMotion = false; // no camera shake, and slow motion plays at full speed

    /// The stored settings; a missing or out-of-range value reads as its default or is clamped.
    [[nodiscard]] static PlayerSettings read(const Preferences& prefs);
    /// Stores the settings that differ from what is stored.
    void write(Preferences& prefs) const;
    /// Applies them to the world's audio and time.
    void apply(WorldApi& world) const;

    /// How much of a camera shake to show, 0 to 1.
    [[nodiscard]] float shakeStrength() const { return reducedMotion ? 0 : float(shakePercent) / 100; }
};

} // namespace host
