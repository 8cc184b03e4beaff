#pragma once

// Rotations as unit quaternions, with the axes of vector3.h. Euler angles are degrees (pitch about x,
// positive tilts the view down; yaw about y, positive turns right; roll about z, positive turns right to
// up) and compose roll first, then pitch, then yaw: fromEuler(p, y, r) == yaw * pitch * roll.

#include "host/math/mathf.h"
#include "host/math/vector3.h"

#include <cmath>

namespace host {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {}; }

    [[nodiscard]] static Quaternion fromEuler(float pitch, float yaw, float roll);
    [[nodiscard]] static Quaternion fromEuler(Vector3 degrees) {
        return fromEuler(degrees.x, degrees.y, degrees.z);
    }
    // Rotation by degrees about axis (any length); identity for a zero axis.
    [[nodiscard]] static Quaternion angleAxis(float degrees, Vector3 axis);
    // Maps +z to forward and turns +y as close to up as it can. When forward is parallel to up there is no
    // preferred roll and the result is the shortest turn from +z to forward (straight up or down is then a
    // pure pitch). A zero forward gives identity.
    [[nodiscard]] static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
    // Shortest rotation taking direction a to direction b; identity if either is zero.
    [[nodiscard]] static Quaternion fromToRotation(Vector3 a, Vector3 b);

    // (pitch, yaw, roll), each in [0, 360), pitch in [0, 90] or [270, 360). At pitch +-90, where yaw and
    // roll turn about the same axis, all of it is reported as yaw and roll is 0.
    [[nodiscard]] Vector3 toEuler() const;

    [[nodiscard]] constexpr float sqrNorm() const { return x * x + y * y + z * z + w * w; }
    // Identity when the quaternion is (near) zero.
    [[nodiscard]] Quaternion normalized() const {
        const float n = std::sqrt(sqrNorm());
        if (n < 1e-5f) return identity();
        return {x / n, y / n, z / n, w / n};
    }
    [[nodiscard]] constexpr Quaternion conjugate() const { return {-x, -y, -z, w}; }
    // For a unit quaternion this is the conjugate; it also inverts non-unit ones. Identity for zero.
    [[nodiscard]] constexpr Quaternion inverse() const {
        const float n = sqrNorm();
        if (n == 0.0f) return identity();
        return {-x / n, -y / n, -z / n, w / n};
    }

    // Exact; use approximatelyEqual to compare rotations.
    friend constexpr bool operator==(Quaternion, Quaternion) = default;
};

// a * b applies b first, then a.
[[nodiscard]] constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by the unit quaternion q.
[[nodiscard]] constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * cross(u, v);
    return v + q.w * t + cross(u, t);
}

[[nodiscard]] constexpr float dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Angle in degrees, in [0, 180], of the rotation taking a to b (q and -q are the same rotation).
[[nodiscard]] float angle(Quaternion a, Quaternion b);

// Shortest-path spherical interpolation; slerp clamps t to [0, 1], slerpUnclamped extrapolates.
[[nodiscard]] Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t);
[[nodiscard]] inline Quaternion slerp(Quaternion a, Quaternion b, float t) {
    return slerpUnclamped(a, b, clamp01(t));
}

// Normalised linear interpolation along the shorter path, t clamped. Cheaper than slerp and not constant
// speed, which rarely shows over a frame.
[[nodiscard]] inline Quaternion lerp(Quaternion a, Quaternion b, float t) {
    t = clamp01(t);
    const float s = dot(a, b) < 0.0f ? -t : t;
    const float r = 1.0f - t;
    return Quaternion{r * a.x + s * b.x, r * a.y + s * b.y, r * a.z + s * b.z, r * a.w + s * b.w}
        .normalized();
}

// Turns from towards to by at most maxDegrees, landing on to exactly; a negative maxDegrees turns away.
[[nodiscard]] Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees);

// Component-wise within eps, with q and -q counted as equal since they are the same rotation.
[[nodiscard]] inline bool approximatelyEqual(Quaternion a, Quaternion b, float eps = 1e-5f) {
    const bool same = std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps &&
                      std::fabs(a.z - b.z) <= eps && std::fabs(a.w - b.w) <= eps;
    const bool flipped = std::fabs(a.x + b.x) <= eps && std::fabs(a.y + b.y) <= eps &&
                         std::fabs(a.z + b.z) <= eps && std::fabs(a.w + b.w) <= eps;
    return same || flipped;
}

} // namespace host
