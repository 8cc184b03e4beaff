#pragma once

#include "host/audio/audio_clip.h"

#include <cstdint>
#include <string>

namespace host {

/// Where sounds go: the recording backend of the headless runner and tests, or the desktop mixer.
/// `source` is the playing object's path; `voice` identifies one source's own looping or played sound.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void oneShot(const std::string& source, const AudioClip& clip, float volume) = 0;
    virtual void play(std::uint64_t voice, const std::string& source, const AudioClip& clip,
                      float volume) = 0;
    virtual void loopStart(std::uint64_t voice, const std::string& source, const AudioClip& clip,
                           float volume) = 0;
    virtual void loopStop(std::uint64_t voice, const std::string& source, const AudioClip& clip) = 0;
    virtual void stop(std::uint64_t voice) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setPaused(bool paused) = 0;
    /// The files clips are read from have changed (a new sound folder): what was made of them before
    /// is made again at its next use.
    virtual void clipFilesChanged() {}
};

} // namespace host
