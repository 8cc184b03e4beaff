#pragma once

#include "host/audio/audio_backend.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace host {

/// The global volume, the clips the program knows, and the backend that sounds go to.
class AudioSystem {
  public:
    explicit AudioSystem(AudioBackend& backend) : backend_(&backend) {}

    [[nodiscard]] AudioBackend& backend() const { return *backend_; }
    /// The game's global volume (its sound switch), 0 to 1.
    [[nodiscard]] float volume() const { return volume_; }
    void setVolume(float volume);
    /// The player's volume setting, over the game's: what the device plays is the product of the two.
    [[nodiscard]] float masterVolume() const { return master_; }
    void setMasterVolume(float volume);
    void setPaused(bool paused) { backend_->setPaused(paused); }

    /// Names of the sounds built into the program.
    void addBuiltinClip(std::string name) { builtin_.insert(std::move(name)); }
    /// Files under this folder ("laser.wav" is the clip "laser") are clips too.
    void setSoundFolder(std::filesystem::path folder);
    [[nodiscard]] bool hasClip(std::string_view name) const;
    /// The file of a clip under the sound folder, or empty for a built-in sound.
    [[nodiscard]] std::filesystem::path clipFile(std::string_view name) const;

    /// Identifies one AudioSource's own voice in the backend.
    [[nodiscard]] std::uint64_t newVoice() { return ++lastVoice_; }

  private:
    AudioBackend* backend_;
    float volume_ = 1, master_ = 1;
    std::set<std::string, std::less<>> builtin_;
    std::filesystem::path soundFolder_;
    std::uint64_t lastVoice_ = 0;
};

} // namespace host
