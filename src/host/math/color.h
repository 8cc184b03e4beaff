#pragma once

#include "host/math/mathf.h"

namespace host {

// Linear RGBA, nominally in [0, 1] (not clamped: values above 1 are valid for emission).
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    friend constexpr bool operator==(Color, Color) = default;
};

[[nodiscard]] constexpr Color operator*(Color c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
[[nodiscard]] constexpr Color operator*(float s, Color c) {
    return c * s;
}

// t clamped to [0, 1]; all four channels, alpha included.
[[nodiscard]] constexpr Color lerp(Color x, Color y, float t) {
    t = clamp01(t);
    return {lerpUnclamped(x.r, y.r, t), lerpUnclamped(x.g, y.g, t), lerpUnclamped(x.b, y.b, t),
            lerpUnclamped(x.a, y.a, t)};
}

} // namespace host
