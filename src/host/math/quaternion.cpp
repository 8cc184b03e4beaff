#include "host/math/quaternion.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// The Euler and axis conversions run in double: they sit off the per-frame paths and it keeps angles
// like 90 or 360 from reading back as 89.99999 or 359.99998.
constexpr double kPiD = 3.14159265358979323846;
constexpr double kDegToHalfRad = kPiD / 360.0;
constexpr double kRadToDeg = 180.0 / kPiD;

// Half-angle sine and cosine. Reducing by 720 first is exact and keeps large inputs accurate (the half
// angle, and with it the quaternion, repeats every 720 degrees).
void halfSinCos(float degrees, double& s, double& c) {
    const double half = std::fmod(static_cast<double>(degrees), 720.0) * kDegToHalfRad;
    s = std::sin(half);
    c = std::cos(half);
}

float wrapDegrees(double radians) {
    double d = std::fmod(radians * kRadToDeg, 360.0);
    // Adding +0.0 also turns -0.0 into 0.
    d = d < 0.0 ? d + 360.0 : d + 0.0;
    const auto f = static_cast<float>(d);
    return f >= 360.0f ? 0.0f : f;
}

// Rotation whose matrix has the orthonormal columns r, u, f (right-handed: cross(r, u) == f).
Quaternion fromBasis(Vector3 r, Vector3 u, Vector3 f) {
    const float m00 = r.x, m10 = r.y, m20 = r.z;
    const float m01 = u.x, m11 = u.y, m21 = u.z;
    const float m02 = f.x, m12 = f.y, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    // Divide by the largest of the four candidate components to stay clear of cancellation.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

} // namespace

Quaternion Quaternion::fromEuler(float pitch, float yaw, float roll) {
    double sx = 0, cx = 0, sy = 0, cy = 0, sz = 0, cz = 0;
    halfSinCos(pitch, sx, cx);
    halfSinCos(yaw, sy, cy);
    halfSinCos(roll, sz, cz);
    // Expanded yaw * pitch * roll.
    return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
            static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
    const double len = std::sqrt(static_cast<double>(axis.x) * axis.x + static_cast<double>(axis.y) * axis.y +
                                 static_cast<double>(axis.z) * axis.z);
    if (len < Vector3::kNormalizeEpsilon) return identity();
    double s = 0, c = 0;
    halfSinCos(degrees, s, c);
    const double k = s / len;
    return {static_cast<float>(axis.x * k), static_cast<float>(axis.y * k), static_cast<float>(axis.z * k),
            static_cast<float>(c)};
}

Vector3 Quaternion::toEuler() const {
    const double n = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y +
                               static_cast<double>(z) * z + static_cast<double>(w) * w);
    if (n == 0.0) return Vector3::zero();
    const double qx = x / n, qy = y / n, qz = z / n, qw = w / n;

    // The rotation matrix entries that matter; R = Ry(yaw) * Rx(pitch) * Rz(roll) has
    // m02 = sin(yaw)cos(pitch), m22 = cos(yaw)cos(pitch), m12 = -sin(pitch).
    const double m00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    const double m01 = 2.0 * (qx * qy - qw * qz);
    const double m02 = 2.0 * (qx * qz + qw * qy);
    const double m12 = 2.0 * (qy * qz - qw * qx);
    const double m20 = 2.0 * (qx * qz - qw * qy);
    const double m21 = 2.0 * (qy * qz + qw * qx);
    const double m22 = 1.0 - 2.0 * (qx * qx + qy * qy);

    const double cosPitch = std::hypot(m02, m22);
    // Float rounding leaves cos(pitch) around 1e-7 for a rotation that is pitched exactly +-90; this bound
    // catches that with room to spare, and snapping costs at most 1e-5 rad.
    constexpr double kGimbalCos = 1e-5;
    double pitch = 0, yaw = 0, roll = 0;
    if (cosPitch < kGimbalCos) {
        // Yaw and roll turn about the same axis here; with roll 0 the rest is Ry(yaw) * Rx(+-90), whose
        // first column is (cos yaw, 0, -sin yaw).
        pitch = m12 < 0.0 ? kPiD / 2.0 : -kPiD / 2.0;
        yaw = std::atan2(-m20, m00);
    } else {
        yaw = std::atan2(m02, m22);
        pitch = std::atan2(-m12, cosPitch);
        // Roll from what is left after undoing the yaw, rather than from m10 and m11 directly, so the three
        // angles stay consistent with one another close to the gimbal case.
        const double sy = m02 / cosPitch, cy = m22 / cosPitch;
        roll = std::atan2(sy * m21 - cy * m01, cy * m00 - sy * m20);
    }
    return {wrapDegrees(pitch), wrapDegrees(yaw), wrapDegrees(roll)};
}

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
    const Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = cross(up.normalized(), f);
    const float rLen = r.magnitude();
    if (rLen < Vector3::kNormalizeEpsilon) return fromToRotation(Vector3::forward(), f);
    r /= rLen;
    return fromBasis(r, cross(f, r), f);
}

Quaternion Quaternion::fromToRotation(Vector3 a, Vector3 b) {
    // In double: near 180 degrees 1 + dot(a, b) cancels down to a few float ulps.
    const double aLen = std::sqrt(static_cast<double>(a.x) * a.x + static_cast<double>(a.y) * a.y +
                                  static_cast<double>(a.z) * a.z);
    const double bLen = std::sqrt(static_cast<double>(b.x) * b.x + static_cast<double>(b.y) * b.y +
                                  static_cast<double>(b.z) * b.z);
    if (aLen < Vector3::kNormalizeEpsilon || bLen < Vector3::kNormalizeEpsilon) return identity();
    const double ax = a.x / aLen, ay = a.y / aLen, az = a.z / aLen;
    const double bx = b.x / bLen, by = b.y / bLen, bz = b.z / bLen;
    const double w = 1.0 + ax * bx + ay * by + az * bz;
    if (w < 1e-12) {
        // Opposite directions: any axis perpendicular to a will do; take one from the world axis a is least
        // aligned with.
        const Vector3 na{static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az)};
        const Vector3 axis =
            cross(na, std::fabs(na.x) < 0.9f ? Vector3::right() : Vector3::up()).normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // (cross(a, b), 1 + dot(a, b)) is the half-way rotation scaled by 2cos(theta/2).
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    const double n = std::sqrt(cx * cx + cy * cy + cz * cz + w * w);
    return {static_cast<float>(cx / n), static_cast<float>(cy / n), static_cast<float>(cz / n),
            static_cast<float>(w / n)};
}

float angle(Quaternion a, Quaternion b) {
    // atan2 of the relative rotation rather than acos(|dot|): acos is flat near 1, where small angles live.
    const Quaternion r = a.conjugate() * b;
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(s, std::fabs(r.w)) * kRad2Deg;
}

Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t) {
    float d = dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 0, wb = 0;
    if (d > 0.9995f) {
        // Almost the same rotation: sin(theta) is too small to divide by and the arc is a straight line.
        wa = 1.0f - t;
        wb = t;
    } else {
        const float theta = std::acos(d);
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Quaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w}
        .normalized();
}

Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    const float total = angle(from, to);
    if (total == 0.0f || maxDegrees >= total) return to;
    return slerpUnclamped(from, to, maxDegrees / total);
}

} // namespace host
