#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace host {

/// A sound built into the program: its clip name and how the synthesiser makes it.
struct BuiltinSound {
    std::string_view name;
    /// Mono samples in [-1, 1] at `sampleRate`, before normalising; the same on every call.
    std::vector<float> (*render)(float sampleRate);
    float peak; // normalised to this
    bool loop;  // cut so that its end runs into its start; one-shots fade in and out instead
};

/// Every built-in sound, in one table (synth.cpp, beside the recipes).
[[nodiscard]] std::span<const BuiltinSound> builtinSounds();
/// The built-in sound of that name, or null.
[[nodiscard]] const BuiltinSound* findBuiltinSound(std::string_view name);

} // namespace host
