/*
 * Builds the transforms that place an object, move world space into camera space and project onto
 * the screen, and inverts a general 4x4 matrix. Values are listed column by column, with the
 * translation in the last four. The pose and the view share one quaternion expansion, so for a
 * unit rotation and scale 1 they are inverses of each other up to rounding.
 */
#include "host/math/matrix4.h"

#include <cmath>

namespace host {
namespace {

// Columns of the rotation matrix of a unit quaternion.
void rotationColumns(Quaternion q, Vector3& c0, Vector3& c1, Vector3& c2) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Needs a unit q, or the columns lose unit length. A quarter turn about z has zz = wz = 0.5,
    // so c0 is (0, 1, 0): x turns onto y.
    c0 = {1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy)};
    c1 = {2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx)};
    c2 = {2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy)};
}

} // namespace

Matrix4 Matrix4::trs(Vector3 pos, Quaternion rot, Vector3 scale) {
    Vector3 c0, c1, c2;
    rotationColumns(rot, c0, c1, c2);
    // Scaling whole columns gives R * S, so scale acts along the object's own axes before the
    // rotation.
    c0 *= scale.x;
    c1 *= scale.y;
    c2 *= scale.z;
    return {
        {c0.x, c0.y, c0.z, 0.0f, c1.x, c1.y, c1.z, 0.0f, c2.x, c2.y, c2.z, 0.0f, pos.x, pos.y, pos.z, 1.0f}};
}

Matrix4 Matrix4::view(Vector3 position, Quaternion rotation) {
    // The pose is T * R; its inverse is R^T * T(-position), so the rows of R become the rows of the view.
    Vector3 c0, c1, c2;
    rotationColumns(rotation, c0, c1, c2);
    return {{c0.x, c1.x, c2.x, 0.0f, c0.y, c1.y, c2.y, 0.0f, c0.z, c1.z, c2.z, 0.0f, -dot(c0, position),
             -dot(c1, position), -dot(c2, position), 1.0f}};
}

Matrix4 Matrix4::perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    const float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    const float depth = farPlane - nearPlane;
    // Elements not set below must be 0, (3, 3) included, so that w is exactly the view depth.
    Matrix4 r = zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // Depth maps to [-1, 1] after the divide by w: with planes 1 and 3 this row is 2z - 3, giving
    // -1/1 at the near plane and 3/3 at the far one.
    r(2, 2) = (farPlane + nearPlane) / depth;
    r(2, 3) = -2.0f * farPlane * nearPlane / depth;
    r(3, 2) = 1.0f;
    return r;
}

Matrix4 Matrix4::inverse() const {
    const Matrix4& a = *this;
    // Laplace expansion over 2x2 minors of the top two and bottom two rows.
    const float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    // Numbered so that s and c minors on complementary columns have indices adding up to 5: s0
    // uses columns 0 and 1, c5 columns 2 and 3.
    const float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);

    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // A singular matrix, such as a pose with one scale of 0, yields all zeros instead of a
    // division by zero.
    if (det == 0.0f) return zero();
    const float k = 1.0f / det;

    Matrix4 b;
    // Transposed cofactors over the determinant: the first two columns of b use the c minors, the
    // last two the s minors.
    b(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k;
    b(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k;
    b(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k;
    b(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k;
    b(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k;
    b(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k;
    b(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k;
    b(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k;
    b(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k;
    b(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k;
    b(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k;
    b(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k;
    b(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k;
    b(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k;
    b(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k;
    b(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k;
    return b;
}

} // namespace host
