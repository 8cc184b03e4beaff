// The player's settings as they reach the audio and the time.

#include "host_fixture.h"

#include "host/prefs/player_settings.h"

#include <gtest/gtest.h>

namespace host::testing {
namespace {

// The player's settings: out-of-range stored values are clamped, the master volume multiplies the
// game's own, and reduced motion turns slow motion (not pause) into full speed until it is switched off.
TEST_F(HostFixture, PlayerSettingsApplyToTheAudioAndTheTime) {
    prefs.setInt(PlayerSettings::kVolumeKey, 250);
    prefs.setInt(PlayerSettings::kShakeKey, -3);
    PlayerSettings settings = PlayerSettings::read(prefs);
    EXPECT_EQ(settings.volumePercent, 100);
    EXPECT_EQ(settings.shakePercent, 0);

    settings.volumePercent = 50;
    settings.reducedMotion = true;
    settings.apply(world);
    audio.setVolume(0.5f);
    EXPECT_FLOAT_EQ(audioBackend.volume(), 0.25f);
    EXPECT_FLOAT_EQ(audio.volume(), 0.5f) << "the game's own volume reads as it set it";
    EXPECT_EQ(settings.shakeStrength(), 0);

    for (const float scale : {0.5f, 0.15f}) {
        world.time().setTimeScale(scale);
        EXPECT_EQ(world.time().timeScale(), 1) << scale;
    }
    world.time().setTimeScale(0);
    EXPECT_EQ(world.time().timeScale(), 0) << "pause still pauses";
    world.time().setTimeScale(0.15f);
    settings.reducedMotion = false;
    settings.apply(world);
    EXPECT_FLOAT_EQ(world.time().timeScale(), 0.15f) << "switching it off restores the slow motion asked for";
}

} // namespace
} // namespace host::testing
