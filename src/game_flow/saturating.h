#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// Integer arithmetic on numbers that come from scene data, scripts or the preferences file, held at the
// int32 limits instead of overflowing.
namespace game_flow {

[[nodiscard]] inline int saturate(std::int64_t n) {
    return static_cast<int>(
        std::clamp<std::int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
[[nodiscard]] inline int saturatingAdd(int a, int b) {
    return saturate(std::int64_t(a) + std::int64_t(b));
}
[[nodiscard]] inline int saturatingSub(int a, int b) {
    return saturate(std::int64_t(a) - std::int64_t(b));
}

} // namespace game_flow
