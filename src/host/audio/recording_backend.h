/*
 * Keeps a log of sound requests in place of audio. One-shots, plays, loop starts and loop stops
 * are appended with their source path and clip name, then passed to the listener if one is set.
 * Voice ids and the volumes of single sounds are dropped, and nothing here empties the log.
 */
#pragma once

#include "host/audio/audio_backend.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

/// Plays nothing; tells a listener about every sound played or switched (the runner's audio events).
class RecordingAudioBackend final : public AudioBackend {
  public:
    struct Event {
        std::string event; // "oneshot", "play", "loopStart", "loopStop"
        std::string source;
        std::string clip;
    };
    using Listener = std::function<void(const Event&)>;

    void setListener(Listener listener) { listener_ = std::move(listener); }
    [[nodiscard]] const std::vector<Event>& events() const { return events_; }
    [[nodiscard]] float volume() const { return volume_; }

    void oneShot(const std::string& source, const AudioClip& clip, float) override {
        record("oneshot", source, clip);
    }
    void play(std::uint64_t, const std::string& source, const AudioClip& clip, float) override {
        record("play", source, clip);
    }
    void loopStart(std::uint64_t, const std::string& source, const AudioClip& clip, float) override {
        record("loopStart", source, clip);
    }
    void loopStop(std::uint64_t, const std::string& source, const AudioClip& clip) override {
        record("loopStop", source, clip);
    }
    // Leaves no event, so the log shows when a played clip began but not when it was cut off.
    void stop(std::uint64_t) override {}
    void setVolume(float volume) override { volume_ = volume; }
    void setPaused(bool) override {}

  private:
    void record(const char* event, const std::string& source, const AudioClip& clip) {
        events_.push_back({event, source, clip.name});
        // The listener gets a reference into the vector, which a later event may reallocate; it
        // must copy what it needs before causing another sound.
        if (listener_) listener_(events_.back());
    }
    Listener listener_;
    std::vector<Event> events_;
    float volume_ = 1;
};

} // namespace host
