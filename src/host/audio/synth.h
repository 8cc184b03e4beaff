#pragma once

#include <string_view>
#include <vector>

namespace host {

/// Whether the synthesiser has a recipe for a clip name (every name in kBuiltinSounds).
[[nodiscard]] bool canSynthesize(std::string_view name);

/// The program's own rendering of a built-in clip: mono samples in [-1, 1] at `sampleRate`, the same on
/// every call. Loops ("laser", "ufo", "planeSimple", ...) are cut so that their end runs into their start.
/// Empty for a name without a recipe.
[[nodiscard]] std::vector<float> synthesize(std::string_view name, int sampleRate);

} // namespace host
