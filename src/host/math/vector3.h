#pragma once

// y is up, x right, z forward (the camera looks along +z).

#include "host/math/mathf.h"

#include <cmath>

namespace host {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }

    [[nodiscard]] constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    [[nodiscard]] float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Below this length a direction is meaningless and normalized() gives the zero vector.
    static constexpr float kNormalizeEpsilon = 1e-5f;
    [[nodiscard]] Vector3 normalized() const {
        const float m = magnitude();
        return m < kNormalizeEpsilon ? zero() : Vector3{x / m, y / m, z / m};
    }

    constexpr Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    // Exact, component by component.
    friend constexpr bool operator==(Vector3, Vector3) = default;
};

[[nodiscard]] constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
[[nodiscard]] constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
[[nodiscard]] constexpr Vector3 operator-(Vector3 a) {
    return {-a.x, -a.y, -a.z};
}
[[nodiscard]] constexpr Vector3 operator*(Vector3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
[[nodiscard]] constexpr Vector3 operator*(float s, Vector3 a) {
    return a * s;
}
[[nodiscard]] constexpr Vector3 operator/(Vector3 a, float s) {
    return {a.x / s, a.y / s, a.z / s};
}

[[nodiscard]] constexpr float dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
[[nodiscard]] constexpr Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
[[nodiscard]] constexpr Vector3 scale(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
[[nodiscard]] inline float distance(Vector3 a, Vector3 b) {
    return (a - b).magnitude();
}

[[nodiscard]] constexpr Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {lerpUnclamped(a.x, b.x, t), lerpUnclamped(a.y, b.y, t), lerpUnclamped(a.z, b.z, t)};
}
[[nodiscard]] constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}

// Steps by at most maxDistanceDelta and lands on target exactly rather than overshooting it.
[[nodiscard]] inline Vector3 moveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 d = target - current;
    const float sqr = d.sqrMagnitude();
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + d * (maxDistanceDelta / std::sqrt(sqr));
}

// Unsigned angle in degrees, in [0, 180]. atan2 keeps it accurate for nearly (anti)parallel vectors where
// acos of the dot product loses most of its digits; a zero vector gives 0.
[[nodiscard]] inline float angle(Vector3 a, Vector3 b) {
    return std::atan2(cross(a, b).magnitude(), dot(a, b)) * kRad2Deg;
}

// v's component along onNormal (any length); zero when onNormal is (near) zero.
[[nodiscard]] inline Vector3 project(Vector3 v, Vector3 onNormal) {
    const float sqr = onNormal.sqrMagnitude();
    if (sqr < Vector3::kNormalizeEpsilon * Vector3::kNormalizeEpsilon) return Vector3::zero();
    return onNormal * (dot(v, onNormal) / sqr);
}
[[nodiscard]] inline Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal) {
    return v - project(v, planeNormal);
}

[[nodiscard]] inline Vector3 clampMagnitude(Vector3 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqr));
}

} // namespace host
