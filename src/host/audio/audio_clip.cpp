/*
 * Reads a clip through the field reader and dumps it as its bare name, or null when that is empty.
 */
#include "host/audio/audio_clip.h"

#include "host/meta/field_reader.h"

#include <nlohmann/json.hpp>

namespace host {

bool FieldType<AudioClip>::read(FieldReader& r, AudioClip& clip) {
    return r.readClip(clip);
}

void FieldType<AudioClip>::dump(const AudioClip& clip, nlohmann::json& out) {
    out = clip.empty() ? nlohmann::json(nullptr) : nlohmann::json(clip.name);
}

} // namespace host
