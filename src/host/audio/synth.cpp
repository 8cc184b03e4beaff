/*
 * Renders the built-in sounds as mono float samples from noise, oscillators and simple filters,
 * without any recorded audio. `synthesize` looks a name up in `kSounds`, runs that entry's recipe,
 * fades the ends of one-shots and scales the result to the entry's peak. One-shot recipes fill a
 * buffer frame by frame, some through the shared `blast` and `gunshot`, while looping ones hand a
 * per-sample function to `loop`. Noise and filter state lives within one render and the seeds are
 * fixed, so the same name and rate give the same samples again.
 */
#include "host/audio/synth.h"

#include "host/audio/builtin_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace host {

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

/// A small deterministic noise source, so that every run sounds the same.
class Noise {
  public:
    // A state of zero would stay zero under the shifts in `next`, which would then return -1 for
    // good. The seeds used here, 1 to 16, all give a non-zero state.
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and the subtraction centres it on zero,
        // giving a value in [-1, 1].
        return float(state_) / 2147483648.0f - 1.0f;
    }
    /// True with probability p.
    bool chance(float p) { return (next() * 0.5f + 0.5f) < p; }

  private:
    std::uint32_t state_;
};

/// Chamberlin state-variable filter: low- and band-pass outputs from one update.
struct Svf {
    float low = 0, band = 0;
    // `low` and `band` carry over between calls, so a filter has to see each sample once and in
    // order. Callers read the field they want after the call. A smaller damping gives a sharper
    // resonance at the cutoff.
    void process(float x, float cutoffHz, float damping, float sampleRate) {
        // The cap at a sixth of the sample rate keeps f at 2 * sin(pi / 6) = 1 or less; this
        // filter becomes unstable when f grows too large. At 8000 Hz the cap is about 1333 Hz.
        const float f =
            2 * std::sin(std::numbers::pi_v<float> * std::min(cutoffHz, sampleRate / 6) / sampleRate);
        low += f * band;
        const float high = x - low - damping * band;
        band += f * high;
    }
};

struct OnePole {
    float y = 0;
    float process(float x, float cutoffHz, float sampleRate) {
        // For a positive cutoff the factor lies between 0 and 1, so y moves part of the way to x
        // and cannot overshoot it. For 120 Hz at 48000 Hz it is about 0.0156.
        y += (1 - std::exp(-kTwoPi * cutoffHz / sampleRate)) * (x - y);
        return y;
    }
};

/// Exponential glide from a to b as t goes 0..1.
float glide(float a, float b, float t) {
    // Equal steps of t multiply by equal ratios: glide(180, 2400, 0.5) is about 657, the geometric
    // mean. Both ends must be non-zero and of the same sign. The clamp holds the value at b once t
    // passes 1, as happens in `fireworks`, where the bang outlasts its 0.6 s sweep.
    return a * std::pow(b / a, std::clamp(t, 0.0f, 1.0f));
}

// Phase counts cycles, not radians: 0.25 gives -0.5, and any whole number gives -1.
float saw(double phase) {
    return float(2 * (phase - std::floor(phase)) - 1);
}

/// Roughly square, without the harshest partials: odd harmonics 1, 3, 5.
float softSquare(double phase) {
    const double p = kTwoPi * phase;
    return float(std::sin(p) + std::sin(3 * p) / 3 + std::sin(5 * p) / 5);
}

void normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s)
        m = std::max(m, std::fabs(v));
    // A silent or empty buffer has no peak to scale by; going on would multiply zeros by infinity
    // and fill it with NaN.
    if (m <= 0) return;
    for (float& v : s)
        v *= peak / m;
}

/// Short ramps at both ends, so a one-shot starts and ends without a click.
void fadeEnds(std::vector<float>& s, float sampleRate, float seconds = 0.003f) {
    // At 48000 Hz the default is 144 samples a side. Half the length is the limit, so the two
    // ramps never overlap, and when n is 0 the loop body and its division by n are not reached.
    const std::size_t n = std::min(s.size() / 2, std::size_t(seconds * sampleRate));
    for (std::size_t i = 0; i < n; ++i) {
        const float g = float(i) / float(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

struct Params {
    float sr;
    std::size_t frames(float seconds) const { return std::size_t(seconds * sr); }
};

/// A collapse: low-passed noise whose cutoff falls as it decays, a thump under it and debris crackle on
/// top. The three building smashes and the nuke are variations of it.
struct Blast {
    std::uint32_t seed;
    // `decay` is the rate in exp(-t * decay), so 2.6 leaves about 7% after one second. `thump` and
    // `crackle` are gains, and `crackle` also sets how often debris sounds. `rumbleAttack` is a
    // rise time in seconds and must be above zero, because `blast` divides by it.
    float seconds, decay, cutoffFrom, cutoffTo, thumpHz, thump, crackle, rumbleAttack;
};

// All layers share one noise stream: a value for the frame, one for the crackle chance and one
// more when a crackle starts. An extra draw anywhere shifts the values after it and changes the
// sound.
std::vector<float> blast(const Params& p, const Blast& b) {
    Noise noise(b.seed);
    Svf body, debris;
    OnePole rumble;
    std::vector<float> out(p.frames(b.seconds));
    float crackleLevel = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / p.sr, u = t / b.seconds;
        const float attack = std::min(1.0f, t / b.rumbleAttack);
        const float env = attack * std::exp(-t * b.decay);
        const float n = noise.next();
        body.process(n, glide(b.cutoffFrom, b.cutoffTo, u), 0.9f, p.sr);
        const float low = rumble.process(n, 120, p.sr) * 3;
        // The chance is per sample and thins out towards the end. With crackle 0.6 it starts at
        // 0.0024, about 115 hits a second at 48000 Hz. A hit sets the level to between 0.5 and 1,
        // which then halves in about 138 samples.
        if (noise.chance(b.crackle * 0.004f * (1 - u))) crackleLevel = 0.5f + 0.5f * std::fabs(noise.next());
        crackleLevel *= 0.995f;
        debris.process(n * crackleLevel, 2600, 0.4f, p.sr);
        // The falling factor sits inside the phase, so the pitch, which is the slope of the phase,
        // drops as thumpHz * (1 - 0.6 * u): from 55 Hz to 22 Hz in `buildingSmash1`.
        const float thump = b.thump * std::exp(-t * 6) * std::sin(kTwoPi * b.thumpHz * t * (1 - 0.3f * u));
        // The debris is kept out of env and fades by (1 - u) alone, so it can still be heard once
        // the body has decayed.
        out[i] = env * (body.low + low * 0.5f) + thump * attack + debris.band * b.crackle * (1 - u);
    }
    return out;
}

/// Renders a loop twice and keeps the second pass, so filters are settled and the end meets the start.
std::vector<float> loop(const Params& p, float seconds, const std::function<float(float t, Noise&)>& sample,
                        std::uint32_t seed) {
    // The noise runs on through both passes, as do filters that `sample` holds by reference, but t
    // restarts at zero for the second. An oscillator therefore joins up at the seam only if it
    // completes whole cycles in `seconds`: 120 Hz over 1 s does, 120.5 Hz would not.
    Noise noise(seed);
    const std::size_t n = p.frames(seconds);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < 2 * n; ++i) {
        const float v = sample(float(i % n) / p.sr, noise);
        if (i >= n) out[i - n] = v;
    }
    return out;
}

std::vector<float> gunshot(const Params& p, std::uint32_t seed, float seconds, float decay, float cutoff,
                           float bodyHz) {
    Noise noise(seed);
    Svf crack;
    std::vector<float> out(p.frames(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / p.sr;
        crack.process(noise.next(), glide(cutoff, cutoff * 0.2f, t / seconds), 0.7f, p.sr);
        // The body dies away 1.5 times as fast as the crack, so it weighs most at the very start.
        const float body = std::sin(kTwoPi * bodyHz * t) * std::exp(-t * decay * 1.5f);
        out[i] = std::exp(-t * decay) * (crack.low + crack.band * 0.6f) + body * 0.6f;
    }
    return out;
}

namespace recipe {

std::vector<float> buildingSmash1(float sampleRate) {
    const Params p{sampleRate};
    // In field order: seed 1, 1.6 s long, decay 2.6, cutoff from 2500 to 300 Hz, a 55 Hz thump at
    // gain 0.7, crackle 0.6 and a 4 ms attack.
    return blast(p, {1, 1.6f, 2.6f, 2500, 300, 55, 0.7f, 0.6f, 0.004f});
}

std::vector<float> buildingSmash2(float sampleRate) {
    const Params p{sampleRate};
    return blast(p, {2, 2.2f, 1.8f, 1400, 180, 42, 0.9f, 0.35f, 0.01f});
}

std::vector<float> buildingSmash3(float sampleRate) {
    const Params p{sampleRate};
    return blast(p, {3, 1.3f, 3.2f, 4200, 600, 70, 0.4f, 1.0f, 0.002f});
}

std::vector<float> nuke(float sampleRate) {
    const Params p{sampleRate};
    return blast(p, {4, 5.0f, 0.8f, 900, 70, 32, 1.4f, 0.25f, 0.06f});
}

std::vector<float> shotGun(float sampleRate) {
    const Params p{sampleRate};
    return gunshot(p, 5, 0.5f, 13, 3500, 85);
}

std::vector<float> pistol(float sampleRate) {
    const Params p{sampleRate};
    return gunshot(p, 6, 0.22f, 32, 6000, 190);
}

std::vector<float> click(float sampleRate) {
    const Params p{sampleRate};
    const float sr = p.sr;
    std::vector<float> out(p.frames(0.045f));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / sr;
        out[i] = std::sin(kTwoPi * 1750 * t) * std::exp(-t * 110);
    }
    return out;
}

/// Two tones, 880 Hz then 660 Hz, each a whole number of cycles
std::vector<float> alarm(float sampleRate) {
    const Params p{sampleRate};
    return loop(
        p, 1.0f, [](float t, Noise&) { return softSquare(t < 0.5f ? 880.0 * t : 660.0 * t) * 0.6f; }, 7);
}

std::vector<float> laser(float sampleRate) {
    const Params p{sampleRate};
    const float sr = p.sr;
    // Declared outside the lambda so that its state carries from the first pass into the second.
    // The reference stays valid because `loop` makes all its calls before it returns.
    Svf tone;
    return loop(
        p, 1.0f,
        [&tone, sr](float t, Noise&) {
            // The 120 and 121 Hz saws drift apart and come together once a second, exactly the
            // length of the loop. A change to any of these rates has to keep whole cycles per
            // second.
            const float buzz = saw(120.0 * t) + saw(121.0 * t) * 0.8f + saw(240.0 * t) * 0.3f;
            tone.process(buzz, 900 + 700 * std::sin(kTwoPi * 4 * t), 0.25f, sr);
            return tone.low;
        },
        8);
}

std::vector<float> ufo(float sampleRate) {
    const Params p{sampleRate};
    // A hovering wobble; the vibrato's whole cycles leave the carrier's phase whole at the loop point.
    return loop(
        p, 2.0f,
        [](float t, Noise&) {
            // The slope of this phase is 300 + 40 * sin(...), so the pitch swings between 260 and
            // 340 Hz. Over 2 s it gains 600 cycles, and the partial at 1.5 times gains 900.
            const double phase = 300.0 * t - 40.0 / (kTwoPi * 3) * std::cos(kTwoPi * 3 * t);
            return float(std::sin(kTwoPi * phase) + 0.4 * std::sin(kTwoPi * 1.5 * phase)) *
                   (0.75f + 0.25f * std::sin(kTwoPi * 5 * t));
        },
        9);
}

std::vector<float> ufoWarp(float sampleRate) {
    const Params p{sampleRate};
    const float sr = p.sr;
    std::vector<float> out(p.frames(1.4f));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / sr, u = t / 1.4f;
        const float hz = glide(180, 2400, u) * (1 + 0.05f * std::sin(kTwoPi * 9 * t));
        // Adding up hz / sr counts the cycles of a moving pitch. Using hz * t instead would apply
        // the current pitch to all the time already past and bend the sweep.
        phase += hz / sr;
        out[i] = float(std::sin(kTwoPi * phase) + 0.3 * std::sin(kTwoPi * phase * 2.01)) *
                 std::sin(std::numbers::pi_v<float> * u);
    }
    return out;
}

std::vector<float> rocketLaunch(float sampleRate) {
    const Params p{sampleRate};
    const float sr = p.sr;
    Noise noise(10);
    Svf roar;
    OnePole low;
    std::vector<float> out(p.frames(3.0f));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / sr, u = t / 3.0f;
        const float n = noise.next();
        roar.process(n, glide(150, 3200, u), 0.6f, sr);
        // Rises over 0.25 s, holds at 1 until u = 0.8 (2.4 s), then falls in a straight line to
        // zero; u = 0.9 gives 0.5.
        const float env = std::min(1.0f, t / 0.25f) * (u < 0.8f ? 1.0f : (1 - u) / 0.2f);
        out[i] = env * (roar.band * (0.4f + u) + low.process(n, 90, sr) * 2.5f * (1 - u));
    }
    return out;
}

std::vector<float> fireworks(float sampleRate) {
    const Params p{sampleRate};
    const float sr = p.sr;
    Noise noise(11);
    Svf pop, sparkle;
    std::vector<float> out(p.frames(2.4f));
    double phase = 0;
    float spark = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / sr;
        float v = 0;
        if (t < 0.8f) { // the whistle going up
            phase += glide(1100, 2600, t / 0.8f) / sr;
            v += float(std::sin(kTwoPi * phase)) * 0.35f * std::min(1.0f, t / 0.05f) + noise.next() * 0.03f;
        }
        if (t >= 0.85f) { // the bang and the crackle after it
            const float b = t - 0.85f;
            pop.process(noise.next(), glide(3000, 300, b / 0.6f), 0.8f, sr);
            v += pop.low * std::exp(-b * 7) * 1.6f;
            // Starts at about 288 sparks a second at 48000 Hz and grows rarer with b. Setting the
            // level to 1, rather than adding to it, keeps close sparks from piling up.
            if (noise.chance(0.006f * std::exp(-b * 1.5f))) spark = 1;
            spark *= 0.993f;
            sparkle.process(noise.next() * spark, 4500, 0.3f, sr);
            v += sparkle.band * 0.8f;
        }
        out[i] = v;
    }
    return out;
}

/// Propeller drone: a buzzy tone beating at the blade rate
std::vector<float> planeSimple(float sampleRate) {
    const Params p{sampleRate};
    const float sr = p.sr;
    Svf engine;
    return loop(
        p, 1.0f,
        [&engine, sr](float t, Noise& n) {
            const float tone = saw(92.0 * t) + saw(93.0 * t) * 0.7f + n.next() * 0.3f;
            engine.process(tone, 700, 0.5f, sr);
            return engine.low * (0.7f + 0.3f * std::sin(kTwoPi * 23 * t));
        },
        12);
}

/// Jet: a turbine whine over a rushing roar
std::vector<float> planeA10(float sampleRate) {
    const Params p{sampleRate};
    const float sr = p.sr;
    Svf roar;
    return loop(
        p, 1.0f,
        [&roar, sr](float t, Noise& n) {
            roar.process(n.next(), 500, 0.7f, sr);
            const float whine =
                float(std::sin(kTwoPi * 1800.0 * t) * 0.12 + std::sin(kTwoPi * 2700.0 * t) * 0.05);
            return roar.low * 1.5f + whine + saw(70.0 * t) * 0.15f;
        },
        13);
}

std::vector<float> magnet(float sampleRate) {
    const Params p{sampleRate};
    return loop(
        p, 1.0f,
        [](float t, Noise&) {
            const float hum = float(std::sin(kTwoPi * 60.0 * t) + 0.5 * std::sin(kTwoPi * 120.0 * t) +
                                    0.3 * std::sin(kTwoPi * 180.0 * t) + 0.15 * std::sin(kTwoPi * 300.0 * t));
            return hum * (0.6f + 0.4f * std::sin(kTwoPi * 2 * t));
        },
        14);
}

/// A bright chord climbing, then a flash of noise
std::vector<float> antimatter(float sampleRate) {
    const Params p{sampleRate};
    const float sr = p.sr;
    Noise noise(15);
    Svf flash;
    std::vector<float> out(p.frames(2.5f));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / sr;
        float v = 0;
        if (t < 1.5f) {
            phase += glide(220, 880, t / 1.5f) / sr;
            const double ph = kTwoPi * phase;
            // The ratios 1, 1.26, 1.5 and 2 make a major chord with its octave. All come from one
            // phase, so the chord climbs as a whole while its root goes from 220 to 880 Hz.
            v += float(std::sin(ph) + std::sin(ph * 1.26) + std::sin(ph * 1.5) + 0.5 * std::sin(ph * 2)) *
                 0.25f * (0.6f + 0.4f * std::sin(kTwoPi * 12 * t)) * std::min(1.0f, t / 0.1f);
        }
        // Begins 50 ms before the chord stops, so the two overlap. The 1.05 s sweep fills the rest
        // of the 2.5 s.
        if (t >= 1.45f) {
            const float b = t - 1.45f;
            flash.process(noise.next(), glide(6000, 400, b / 1.05f), 0.7f, sr);
            v += (flash.low + flash.band) * std::exp(-b * 3.5f) * 1.3f;
        }
        out[i] = v;
    }
    return out;
}

/// A deep pull: a falling tone sinking into rumble
std::vector<float> blackHole(float sampleRate) {
    const Params p{sampleRate};
    const float sr = p.sr;
    Noise noise(16);
    OnePole rumble;
    std::vector<float> out(p.frames(3.2f));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / sr, u = t / 3.2f;
        phase += glide(420, 38, u) / sr;
        // The half sine is back at zero when u = 1 / 1.15, at about 2.8 s, and the min holds it
        // there instead of letting it turn negative.
        const float swell = std::sin(std::numbers::pi_v<float> * std::min(1.0f, u * 1.15f));
        out[i] = swell * (float(std::sin(kTwoPi * phase) + 0.3 * saw(phase * 2)) * 0.6f +
                          rumble.process(noise.next(), 140, sr) * 3 * u);
    }
    return out;
}

} // namespace recipe

} // namespace

// Every built-in sound: its recipe, the peak it is normalised to (blasts loudest; loops stay quieter than
// blasts, since they sound on and on) and whether it loops.
constexpr BuiltinSound kSounds[] = {
    {"buildingSmash1", recipe::buildingSmash1, 0.9f, false},
    {"buildingSmash2", recipe::buildingSmash2, 0.9f, false},
    {"buildingSmash3", recipe::buildingSmash3, 0.9f, false},
    {"rocketLaunch", recipe::rocketLaunch, 0.5f, false},
    {"fireworks", recipe::fireworks, 0.9f, false},
    {"nuke", recipe::nuke, 0.9f, false},
    {"ufoWarp", recipe::ufoWarp, 0.5f, false},
    {"ufo", recipe::ufo, 0.5f, true},
    {"planeSimple", recipe::planeSimple, 0.5f, true},
    {"planeA10", recipe::planeA10, 0.5f, true},
    {"alarm", recipe::alarm, 0.5f, true},
    {"antimatter", recipe::antimatter, 0.9f, false},
    {"blackHole", recipe::blackHole, 0.5f, false},
    {"magnet", recipe::magnet, 0.5f, true},
    {"shotGun", recipe::shotGun, 0.9f, false},
    {"pistol", recipe::pistol, 0.6f, false},
    {"click", recipe::click, 0.6f, false},
    {"laser", recipe::laser, 0.5f, true},
};

// The span looks into a static table, so it stays valid for the whole run, as do the pointers from
// `findBuiltinSound`.
std::span<const BuiltinSound> builtinSounds() {
    return kSounds;
}

const BuiltinSound* findBuiltinSound(std::string_view name) {
    for (const BuiltinSound& sound : kSounds)
        if (sound.name == name) return &sound;
    return nullptr;
}

bool canSynthesize(std::string_view name) {
    return findBuiltinSound(name) != nullptr;
}

std::vector<float> synthesize(std::string_view name, int sampleRate) {
    const BuiltinSound* sound = findBuiltinSound(name);
    if (!sound) return {};
    // Rates below 8000 are rendered as 8000, which also keeps zero and negative rates out of the
    // recipes' divisions.
    const float rate = float(std::max(sampleRate, 8000));
    std::vector<float> out = sound->render(rate);
    // Loops are left alone, since ramps would put a dip in the sound at every repeat.
    if (!sound->loop) fadeEnds(out, rate);
    // Scaling comes after the fades, because a fade can lower the loudest sample and leave the
    // result short of its peak.
    normalize(out, sound->peak);
    return out;
}

} // namespace host
