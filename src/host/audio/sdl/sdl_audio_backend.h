#pragma once

#include "host/audio/audio_backend.h"
#include "host/audio/sdl/mixer.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace host {

class Log;

/// Plays through an SDL2 audio device: every clip is a file from the data folder's sounds/ (WAV) when
/// one is there, else the synthesiser's rendering of a built-in name. Without a device every call is
/// accepted and nothing sounds. The SDL audio driver is SDL's choice, so SDL_AUDIODRIVER=dummy or
/// disk (with SDL_DISKAUDIOFILE) work for tests.
class SdlAudioBackend final : public AudioBackend {
  public:
    /// The file of a clip name, or empty when there is none (AudioSystem::clipFile).
    using ClipFiles = std::function<std::filesystem::path(std::string_view)>;

    SdlAudioBackend() = default;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;
    ~SdlAudioBackend() override;

    /// Opens the default device; false (with one log line) when there is none, and the game runs silent.
    bool open(Log& log, ClipFiles clipFiles);
    [[nodiscard]] bool isOpen() const { return device_ != 0; }
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    /// Voices sounding now (tests and the frame overlay).
    [[nodiscard]] std::size_t activeVoices();

    void oneShot(const std::string& source, const AudioClip& clip, float volume) override;
    void play(std::uint64_t voice, const std::string& source, const AudioClip& clip, float volume) override;
    void loopStart(std::uint64_t voice, const std::string& source, const AudioClip& clip,
                   float volume) override;
    void loopStop(std::uint64_t voice, const std::string& source, const AudioClip& clip) override;
    void stop(std::uint64_t voice) override;
    void setVolume(float volume) override;
    void setPaused(bool paused) override;
    /// Drops the cached samples: each clip is made again at its next use, from its file where there is one.
    void clipFilesChanged() override;

  private:
    /// The samples of a clip, loaded or synthesised at first use; null for a clip that cannot sound.
    SampleData samples(const AudioClip& clip);
    SampleData loadWav(const std::filesystem::path& file);
    /// Makes the samples of every built-in clip now (a tenth of a second in all), not in a frame of play.
    void prepareBuiltinClips();
    static void fill(void* self, unsigned char* stream, int bytes);

    /// Holds the device lock, so the audio thread's mix never sees the mixer half-changed.
    class Locked;

    Log* log_ = nullptr;
    ClipFiles clipFiles_;
    std::uint32_t device_ = 0;
    int sampleRate_ = 48000;
    bool audioInitialized_ = false;
    Mixer mixer_;
    std::map<std::string, SampleData, std::less<>> cache_;
};

} // namespace host
