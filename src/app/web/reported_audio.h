/*
 * Stands between the game and the real audio output: it takes the backend calls, tells a listener
 * about the sounds that start and the loops that end, and passes each call on unchanged. The voice
 * number goes to the output but not to the listener.
 */
#pragma once

#include "host/audio/audio_backend.h"

#include <functional>
#include <string>

namespace app {

/// Plays through another backend and tells a listener of every sound, as the headless runner's recording
/// backend does: the page reports them on its console beside the other events.
class ReportedAudio final : public host::AudioBackend {
  public:
    using Listener =
        std::function<void(const char* event, const std::string& source, const std::string& clip)>;

    // The output is held by reference and must outlive this object. The listener is called without
    // a test, so it must not be empty.
    ReportedAudio(host::AudioBackend& output, Listener listener)
        : output_(output), listener_(std::move(listener)) {}

    // The listener runs first, so a sound is reported even when the output has no open device to
    // play it.
    void oneShot(const std::string& source, const host::AudioClip& clip, float volume) override {
        listener_("oneshot", source, clip.name);
        output_.oneShot(source, clip, volume);
    }
    void play(std::uint64_t voice, const std::string& source, const host::AudioClip& clip,
              float volume) override {
        listener_("play", source, clip.name);
        output_.play(voice, source, clip, volume);
    }
    void loopStart(std::uint64_t voice, const std::string& source, const host::AudioClip& clip,
                   float volume) override {
        listener_("loopStart", source, clip.name);
        output_.loopStart(voice, source, clip, volume);
    }
    void loopStop(std::uint64_t voice, const std::string& source, const host::AudioClip& clip) override {
        listener_("loopStop", source, clip.name);
        output_.loopStop(voice, source, clip);
    }
    // This and the two below are passed on without an event: a voice ended by stop() gives the
    // listener no "loopStop".
    void stop(std::uint64_t voice) override { output_.stop(voice); }
    void setVolume(float volume) override { output_.setVolume(volume); }
    void setPaused(bool paused) override { output_.setPaused(paused); }

  private:
    host::AudioBackend& output_;
    Listener listener_;
};

} // namespace app
