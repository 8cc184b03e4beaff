/*
 * Two-component float vector arithmetic: the compound operators modify the left operand and return
 * it for chaining, while the free operators take copies and return a new value.
 */
#pragma once

#include <cmath>

namespace host {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    [[nodiscard]] constexpr float sqrMagnitude() const { return x * x + y * y; }
    // (3, 4) gives sqrt(25) = 5; comparing squared lengths gives the same order without the root.
    [[nodiscard]] float magnitude() const { return std::sqrt(sqrMagnitude()); }

    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }

    // Exact per component: rounding differences count as unequal, and a NaN component equals
    // nothing.
    friend constexpr bool operator==(Vector2, Vector2) = default;
};

[[nodiscard]] constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
[[nodiscard]] constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
[[nodiscard]] constexpr Vector2 operator-(Vector2 a) {
    return {-a.x, -a.y};
}
[[nodiscard]] constexpr Vector2 operator*(Vector2 a, float s) {
    return {a.x * s, a.y * s};
}
[[nodiscard]] constexpr Vector2 operator*(float s, Vector2 a) {
    return a * s;
}

} // namespace host
