/*
 * Keeps a list of mono voices and sums them into interleaved stereo. Starting a voice may evict an
 * older one, and stopping only marks it to fade. Mixing advances positions and fades and then
 * drops finished voices, so a stopped voice still counts as playing until its fade has been mixed.
 */
#include "host/audio/sdl/mixer.h"

#include <algorithm>
#include <cmath>

namespace host {

float softLimit(float x) {
    constexpr float knee = 0.7f, room = 1 - knee;
    const float a = std::fabs(x);
    if (a <= knee) return x;
    // The slope at the knee is 1, so the curve joins without a corner: 1.0 gives 0.7 + 0.3 *
    // tanh(1), about 0.93.
    const float y = knee + room * std::tanh((a - knee) / room);
    return x < 0 ? -y : y;
}

void Mixer::makeRoom() {
    // With a limit of 0 the list can be empty here, and there would be nothing to erase.
    if (voices_.size() < maxVoices_ || voices_.empty()) return;
    auto oldest = voices_.end();
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
        if (it->id == kOneShot && (oldest == voices_.end() || it->order < oldest->order)) oldest = it;
    if (oldest == voices_.end())
        oldest = std::min_element(voices_.begin(), voices_.end(),
                                  [](const Voice& a, const Voice& b) { return a.order < b.order; });
    voices_.erase(oldest);
}

void Mixer::start(std::uint64_t voice, SampleData samples, float volume, bool loop) {
    // This comes before the sample check, so starting empty samples still cuts the voice's old
    // sound, without a fade.
    if (voice != kOneShot) std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
    if (!samples || samples->empty()) return;
    makeRoom();
    voices_.push_back({voice, std::move(samples), 0, std::max(volume, 0.0f), loop, -1, ++started_});
}

void Mixer::stop(std::uint64_t voice) {
    if (voice == kOneShot) return;
    // A voice already fading keeps its count, so repeated stops don't prolong it.
    for (Voice& v : voices_)
        if (v.id == voice && v.fade < 0) v.fade = kFadeFrames;
}

bool Mixer::isPlaying(std::uint64_t voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::mix(std::span<float> stereo) {
    std::fill(stereo.begin(), stereo.end(), 0.0f);
    if (paused_) return;
    const std::size_t frames = stereo.size() / 2;
    for (Voice& v : voices_) {
        const std::vector<float>& s = *v.data;
        for (std::size_t f = 0; f < frames; ++f) {
            if (v.position >= s.size()) {
                if (!v.loop) break;
                v.position = 0;
            }
            float gain = v.volume;
            if (v.fade >= 0) {
                if (v.fade == 0) break;
                // Gain falls from 256/256 to 1/256, across several calls if the buffer is shorter.
                gain *= float(v.fade--) / float(kFadeFrames);
            }
            const float x = s[v.position++] * gain;
            stereo[2 * f] += x;
            stereo[2 * f + 1] += x;
        }
    }
    // A loop may rest at its end between calls; it wraps at the next mix.
    std::erase_if(voices_,
                  [](const Voice& v) { return v.fade == 0 || (!v.loop && v.position >= v.data->size()); });
    for (float& x : stereo)
        x = softLimit(x * volume_);
}

} // namespace host
