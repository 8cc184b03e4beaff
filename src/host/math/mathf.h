#pragma once

// Scalar helpers shared by the vector, rotation and colour types. Angles are in degrees unless a name
// says otherwise.

#include <cmath>
#include <type_traits>

namespace host {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// The bounds take v's type, so clamp(someFloat, 0, 1) needs no casts.
template <typename T>
requires std::is_arithmetic_v<T>
[[nodiscard]] constexpr T clamp(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
[[nodiscard]] constexpr float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}

// Written as a blend of both ends so that t == 0 and t == 1 give exactly a and b.
[[nodiscard]] constexpr float lerpUnclamped(float a, float b, float t) {
    return a * (1.0f - t) + b * t;
}
[[nodiscard]] constexpr float lerp(float a, float b, float t) {
    return lerpUnclamped(a, b, clamp01(t));
}

// Where v lies between a and b, clamped to [0, 1]; 0 when the range is empty.
[[nodiscard]] constexpr float inverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : clamp01((v - a) / (b - a));
}

// Steps from current towards target by at most maxDelta and lands on target exactly. A negative maxDelta
// moves away.
[[nodiscard]] constexpr float moveTowards(float current, float target, float maxDelta) {
    const float d = target - current;
    if ((d < 0.0f ? -d : d) <= maxDelta) return target;
    return current + (d < 0.0f ? -maxDelta : maxDelta);
}

// t wrapped into [0, length) for length > 0; also for negative t, and never returns length itself.
[[nodiscard]] inline float repeat(float t, float length) {
    float r = std::fmod(t, length);
    // Adding +0 also turns -0 into 0.
    r = r < 0.0f ? r + length : r + 0.0f;
    // A tiny negative remainder plus length can round up to length.
    return r >= length ? 0.0f : r;
}

[[nodiscard]] inline float normalizeAngle(float degrees) {
    return repeat(degrees, 360.0f);
}

// Shortest signed turn from a to b, in (-180, 180].
[[nodiscard]] inline float deltaAngle(float a, float b) {
    const float d = repeat(b - a, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

// Interpolates along the shorter arc; the result is not wrapped (lerpAngle(350, 10, 0.5) is 360).
[[nodiscard]] inline float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

// Equal within eps, taken as absolute below magnitude 1 and relative above it.
[[nodiscard]] inline bool approximately(float a, float b, float eps = 1e-5f) {
    const float scale = std::fmax(1.0f, std::fmax(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= eps * scale;
}

// Critically damped spring towards target that reaches it in roughly smoothTime seconds and never
// overshoots. velocity is carried between calls by the caller. maxSpeed bounds how far ahead of current the
// spring may pull, which keeps its speed below maxSpeed (pass INFINITY for no bound).
[[nodiscard]] float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                               float deltaTime);

} // namespace host
