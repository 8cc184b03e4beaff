/*
 * Derives world poses from local ones by walking up the parents, and turns world values back into
 * local ones when they are written. Nothing is cached, so a read costs a step for each ancestor
 * and reflects the latest write. Ordinary pose writes end in markMoved, which flags the object and
 * everything below it; setPoseFromSimulation writes the fields directly instead. Re-parenting
 * leaves the links to World and rewrites the local values afterwards.
 */
#include "host/scene/transform.h"

#include "host/scene/scene_object.h"
#include "host/scene/world.h"

namespace host {

namespace {
Vector3 divide(Vector3 a, Vector3 b) {
    // An axis with zero scale has no inverse, so it yields 0 rather than infinity or NaN: (6, 4,
    // 2) by (2, 0, 1) gives (3, 0, 2).
    auto safe = [](float v, float d) { return d == 0 ? 0.0f : v / d; };
    return {safe(a.x, b.x), safe(a.y, b.y), safe(a.z, b.z)};
}
} // namespace

void Transform::markChildrenMoved() {
    for (SceneObject* child : children_)
        child->transform().markMoved();
}

void Transform::setLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    markMoved();
}

void Transform::setLocalScale(Vector3 s) {
    localScale_ = s;
    markMoved();
}

Vector3 Transform::positionUnderParent() const {
    return parent_->transform().transformPoint(localPosition_);
}

Quaternion Transform::rotation() const {
    return parent_ ? parent_->transform().rotation() * localRotation_ : localRotation_;
}

Vector3 Transform::lossyScale() const {
    return parent_ ? scale(parent_->transform().lossyScale(), localScale_) : localScale_;
}

Transform::Pose Transform::pose() const {
    if (!parent_) return {localPosition_, localRotation_, localScale_};
    const Pose p = parent_->transform().pose();
    // Scale, then rotate, then move, the same order as transformPoint. An unrotated parent at (10,
    // 0, 0) with scale 2 puts local (1, 0, 0) at (12, 0, 0).
    return {p.position + p.rotation * scale(p.scale, localPosition_), p.rotation * localRotation_,
            scale(p.scale, localScale_)};
}

Vector3 Transform::transformPoint(Vector3 local) const {
    return position() + rotation() * scale(lossyScale(), local);
}

Vector3 Transform::inverseTransformPoint(Vector3 world) const {
    return divide(rotation().inverse() * (world - position()), lossyScale());
}

void Transform::setPositionUnderParent(Vector3 p) {
    setLocalPosition(parent_->transform().inverseTransformPoint(p));
}

void Transform::setRotation(Quaternion q) {
    setLocalRotation(parent_ ? parent_->transform().rotation().inverse() * q : q);
}

void Transform::setPositionAndRotation(Vector3 p, Quaternion q) {
    setPosition(p);
    setRotation(q);
}

void Transform::setPoseFromSimulation(Vector3 p, Quaternion q) {
    if (parent_) {
        localPosition_ = parent_->transform().inverseTransformPoint(p);
        localRotation_ = (parent_->transform().rotation().inverse() * q).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.normalized();
    }
}

void Transform::translate(Vector3 offset, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * offset : offset));
}

void Transform::rotate(Vector3 eulerDegrees, Space space) {
    Quaternion turn = Quaternion::fromEuler(eulerDegrees);
    // A turn multiplied on the right acts about the object's own axes, one on the left about the
    // world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * turn);
    else
        setRotation(turn * rotation());
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
    Vector3 direction = target - position();
    // Closer than about 1e-6 units the direction is meaningless, so the rotation stays as it is.
    if (direction.sqrMagnitude() < 1e-12f) return;
    setRotation(Quaternion::lookRotation(direction, worldUp));
}

bool Transform::isChildOf(const SceneObject& ancestor) const {
    for (SceneObject* p = parent_; p; p = p->transform().parent_)
        if (p == &ancestor) return true;
    return false;
}

void Transform::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    if (newParent && (newParent == owner_ || newParent->transform().isChildOf(*owner_))) return; // no cycles
    // The world values must be read before the link changes; afterwards the same calls would go
    // through the new parent.
    const Vector3 p = position();
    const Quaternion q = rotation();
    const Vector3 s = lossyScale();
    owner_->world_->setParent(*owner_, newParent);
    if (keepWorldPose) {
        localPosition_ = newParent ? newParent->transform().inverseTransformPoint(p) : p;
        localRotation_ = newParent ? (newParent->transform().rotation().inverse() * q).normalized() : q;
        localScale_ = newParent ? divide(s, newParent->transform().lossyScale()) : s;
    }
    markMoved();
}

} // namespace host
