/*
 * Dumps a clip as its bare name, or JSON null when the name is empty.
 */
#include "host/audio/audio_clip.h"

#include <nlohmann/json.hpp>

namespace host {

void FieldType<AudioClip>::dump(const AudioClip& clip, nlohmann::json& out) {
    out = clip.empty() ? nlohmann::json(nullptr) : nlohmann::json(clip.name);
}

} // namespace host
