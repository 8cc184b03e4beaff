/*
 * Moves the settings between the preferences store, this struct and the running world. Stored
 * percentages are clamped on the way in, and apply() passes on volume and slow motion but not
 * shake, which has to be asked for through shakeStrength().
 */
#include "host/prefs/player_settings.h"

#include "host/audio/audio_system.h"
#include "host/prefs/preferences.h"
#include "host/scene/world_api.h"

#include <algorithm>

namespace host {

PlayerSettings PlayerSettings::read(const Preferences& prefs) {
    PlayerSettings s;
    s.volumePercent = std::clamp(prefs.getInt(kVolumeKey, 100), 0, 100);
    s.shakePercent = std::clamp(prefs.getInt(kShakeKey, 100), 0, 100);
    s.reducedMotion = prefs.getInt(kReducedMotionKey, 0) != 0;
    return s;
}

void PlayerSettings::write(Preferences& prefs) const {
    // Every write reaches the disk at once, so only what changed is written.
    auto store = [&prefs](std::string_view key, int value, int fallback) {
        // The hasKey test matters when value equals fallback: getInt alone can't tell a stored 100
        // from a missing key.
        if (prefs.getInt(key, fallback) != value || !prefs.hasKey(key)) prefs.setInt(key, value);
    };
    store(kVolumeKey, volumePercent, 100);
    store(kShakeKey, shakePercent, 100);
    store(kReducedMotionKey, reducedMotion ? 1 : 0, 0);
}

void PlayerSettings::apply(WorldApi& world) const {
    world.audio().setMasterVolume(float(volumePercent) / 100);
    world.time().setSlowMotionAllowed(!reducedMotion);
}

} // namespace host
