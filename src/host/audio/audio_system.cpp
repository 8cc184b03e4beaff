/*
 * Combines two volume settings into the one the backend gets, and resolves clip names to built-in
 * sounds or files in the sound folder.
 */
#include "host/audio/audio_system.h"

#include "host/math/mathf.h"

namespace host {

namespace {
constexpr const char* kSoundExtensions[] = {".wav", ".ogg", ".mp3"};
}

void AudioSystem::setVolume(float volume) {
    // Each factor is clamped before multiplying, so 0.5 here under a master of 0.4 sends 0.2.
    volume_ = clamp01(volume);
    backend_->setVolume(volume_ * master_);
}

void AudioSystem::setMasterVolume(float volume) {
    master_ = clamp01(volume);
    backend_->setVolume(volume_ * master_);
}

void AudioSystem::setSoundFolder(std::filesystem::path folder) {
    if (folder == soundFolder_) return;
    soundFolder_ = std::move(folder);
    backend_->clipFilesChanged();
}

std::filesystem::path AudioSystem::clipFile(std::string_view name) const {
    // Separators and a leading dot are refused, so a name such as "../laser" finds nothing.
    if (soundFolder_.empty() || name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.front() == '.')
        return {};
    // Order decides: laser.wav wins over laser.ogg. With ec, a failed check counts as no file
    // instead of throwing.
    for (const char* ext : kSoundExtensions) {
        std::filesystem::path file = soundFolder_ / (std::string(name) + ext);
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return {};
}

bool AudioSystem::hasClip(std::string_view name) const {
    return builtin_.find(name) != builtin_.end() || !clipFile(name).empty();
}

} // namespace host
