#pragma once

// 4x4 float matrix, column-major (m[col * 4 + row]) as OpenGL expects, acting on column vectors: (a * b)
// applies b first. Camera space follows the world axes: x right, y up, looking along +z.

#include "host/math/quaternion.h"
#include "host/math/vector3.h"

namespace host {

struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Matrix4 identity() { return {}; }
    static constexpr Matrix4 zero() {
        Matrix4 r;
        for (float& v : r.m)
            v = 0.0f;
        return r;
    }

    [[nodiscard]] constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    [[nodiscard]] constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }

    // Translate * rotate * scale: scales first, then rotates, then moves to pos.
    [[nodiscard]] static Matrix4 trs(Vector3 pos, Quaternion rot, Vector3 scale);
    // World to camera space for a camera at position with the given rotation (the inverse of its pose).
    [[nodiscard]] static Matrix4 view(Vector3 position, Quaternion rotation);
    [[nodiscard]] static Matrix4 lookAt(Vector3 eye, Vector3 target, Vector3 up = Vector3::up()) {
        return view(eye, Quaternion::lookRotation(target - eye, up));
    }
    // Camera space to OpenGL clip space: depth near..far along +z maps to NDC z -1..1, w_clip = z_camera,
    // and NDC x and y reach +-1 at the edges of the vertical field of view fovYDegrees (x scaled by aspect =
    // width / height).
    [[nodiscard]] static Matrix4 perspective(float fovYDegrees, float aspect, float nearPlane,
                                             float farPlane);

    // General inverse; the zero matrix when this one is singular (a zero scale, for instance).
    [[nodiscard]] Matrix4 inverse() const;

    // Full projective transform of a point, divided by the resulting w (unless w is 0).
    [[nodiscard]] Vector3 multiplyPoint(Vector3 p) const {
        const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        return w == 0.0f ? Vector3{x, y, z} : Vector3{x / w, y / w, z / w};
    }
    // Point through the upper 3x4 only: the cheap path for transform hierarchies, which never project.
    [[nodiscard]] constexpr Vector3 multiplyPointAffine(Vector3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Direction: the upper 3x3 only, translation ignored.
    [[nodiscard]] constexpr Vector3 multiplyVector(Vector3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
};

[[nodiscard]] constexpr Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r = Matrix4::zero();
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    }
    return r;
}

} // namespace host
