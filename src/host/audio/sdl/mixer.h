#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace host {

/// Mono samples at the mixer's rate, shared by the clip cache and the voices that play them.
using SampleData = std::shared_ptr<const std::vector<float>>;

/// Sums voices into a stereo stream: overlapping one-shots, voices that play once or loop, a global
/// volume and pause. Not synchronised: the owner locks around calls (the SDL backend holds the device
/// lock, which the audio thread's mix also runs under).
class Mixer {
  public:
    static constexpr std::uint64_t kOneShot = 0;

    explicit Mixer(std::size_t maxVoices = 48) : maxVoices_(maxVoices) {}

    /// Starts samples on a voice; a voice id other than kOneShot replaces what that voice was playing.
    /// When every voice is busy, the oldest one-shot gives way (or the oldest voice, if none is a one-shot).
    void start(std::uint64_t voice, SampleData samples, float volume, bool loop);
    /// Ends a voice with a short fade; unknown ids are ignored.
    void stop(std::uint64_t voice);
    void setVolume(float volume) { volume_ = volume < 0 ? 0 : volume; }
    void setPaused(bool paused) { paused_ = paused; }
    [[nodiscard]] bool paused() const { return paused_; }
    [[nodiscard]] std::size_t activeVoices() const { return voices_.size(); }
    [[nodiscard]] bool isPlaying(std::uint64_t voice) const;

    /// Writes the next frames as interleaved stereo (two floats a frame), replacing what is there. Paused,
    /// it writes silence and keeps every voice where it was.
    void mix(std::span<float> stereo);

    /// Samples of a fade-out when a voice is stopped (about 5 ms at 48 kHz).
    static constexpr int kFadeFrames = 256;

  private:
    struct Voice {
        std::uint64_t id;
        SampleData data;
        std::size_t position = 0;
        float volume = 1;
        bool loop = false;
        int fade = -1; // frames of fade-out left, -1 while not stopping
        std::uint64_t order = 0;
    };
    void makeRoom();

    std::vector<Voice> voices_;
    std::size_t maxVoices_;
    std::uint64_t started_ = 0;
    float volume_ = 1;
    bool paused_ = false;
};

/// The soft limiter at the mixer's output: unchanged up to 0.7, then bending smoothly toward 1.
[[nodiscard]] float softLimit(float x);

} // namespace host
