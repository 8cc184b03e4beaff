#pragma once

#include "host/audio/audio_clip.h"
#include "host/scene/component.h"

#include <cstdint>

namespace host {

/// Sound from a scene object: one-shots that overlap, and its own clip played once or looping. A looping
/// source sounds while its object is active.
class AudioSource : public Component {
  public:
    AudioClip clip;
    bool loop = false;
    bool playOnActivate = false;
    float volume = 1;
    bool mute = false;

    /// Plays a clip over whatever this source is playing.
    void PlayOneShot(const AudioClip& oneShotClip, float volumeScale = 1);
    void Play();
    void Stop();
    [[nodiscard]] bool isPlaying() const { return playing_; }

    void onActivate() override;
    void onDeactivate() override;
    static void describe(ClassBuilder& c);

  private:
    bool playing_ = false;
    std::uint64_t voice_ = 0;
};

} // namespace host
