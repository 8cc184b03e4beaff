#pragma once

#include "host/math/quaternion.h"
#include "host/math/vector3.h"

#include <cstddef>
#include <vector>

namespace host {

class SceneObject;

enum class Space { Self, World };

/// The pose of a scene object: local position, rotation and scale relative to its parent, and the
/// hierarchy links. World values are derived from the parent chain on demand.
class Transform {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] SceneObject& object() const { return *owner_; }

    [[nodiscard]] Vector3 localPosition() const { return localPosition_; }
    [[nodiscard]] Quaternion localRotation() const { return localRotation_; }
    [[nodiscard]] Vector3 localScale() const { return localScale_; }
    [[nodiscard]] Vector3 localEulerAngles() const { return localRotation_.toEuler(); }
    void setLocalPosition(Vector3 p) {
        localPosition_ = p;
        markMoved();
    }
    void setLocalRotation(Quaternion q);
    void setLocalScale(Vector3 s);
    void setLocalEulerAngles(Vector3 degrees) { setLocalRotation(Quaternion::fromEuler(degrees)); }

    // Roots take the short way inline: onFrame handlers read and write poses all the time.
    [[nodiscard]] Vector3 position() const { return parent_ ? positionUnderParent() : localPosition_; }
    [[nodiscard]] Quaternion rotation() const;
    [[nodiscard]] Vector3 lossyScale() const;
    [[nodiscard]] Vector3 eulerAngles() const { return rotation().toEuler(); }
    /// Position, rotation and lossy scale in the world, as the three calls give them, from one walk up the
    /// parents (each of the three walks them on its own).
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    [[nodiscard]] Pose pose() const;
    void setPosition(Vector3 p) {
        if (parent_)
            setPositionUnderParent(p);
        else
            setLocalPosition(p);
    }
    void setRotation(Quaternion q);
    void setEulerAngles(Vector3 degrees) { setRotation(Quaternion::fromEuler(degrees)); }
    void setPositionAndRotation(Vector3 p, Quaternion q);

    [[nodiscard]] Vector3 forward() const { return rotation() * Vector3::forward(); }
    [[nodiscard]] Vector3 right() const { return rotation() * Vector3::right(); }
    [[nodiscard]] Vector3 up() const { return rotation() * Vector3::up(); }

    /// Moves along the object's own axes (Space::Self) or the world's.
    void translate(Vector3 offset, Space space = Space::Self);
    /// Rotates by Euler angles about the object's own axes or the world's.
    void rotate(Vector3 eulerDegrees, Space space = Space::Self);
    /// Turns the forward axis toward a point, keeping the up axis near worldUp.
    void lookAt(Vector3 target, Vector3 worldUp = Vector3::up());

    [[nodiscard]] Vector3 transformPoint(Vector3 local) const;
    [[nodiscard]] Vector3 inverseTransformPoint(Vector3 world) const;
    [[nodiscard]] Vector3 transformDirection(Vector3 local) const { return rotation() * local; }
    [[nodiscard]] Vector3 inverseTransformDirection(Vector3 world) const {
        return rotation().inverse() * world;
    }

    [[nodiscard]] SceneObject* parent() const { return parent_; }
    [[nodiscard]] std::size_t childCount() const { return children_.size(); }
    [[nodiscard]] SceneObject& child(std::size_t index) const { return *children_[index]; }
    [[nodiscard]] SceneObject* firstChild() const { return children_.empty() ? nullptr : children_.front(); }
    [[nodiscard]] const std::vector<SceneObject*>& children() const { return children_; }
    [[nodiscard]] bool isChildOf(const SceneObject& ancestor) const;

    /// Re-parents the object; with keepWorldPose its world position, rotation and scale stay as they are.
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    /// Makes the object a root, keeping its world pose.
    void detach() { setParent(nullptr, true); }

    /// Set by every write to this pose or an ancestor's; the physics clears it when it has followed.
    [[nodiscard]] bool moved() const { return moved_; }
    void clearMoved() { moved_ = false; }
    /// Writes a world pose without marking the transform as moved (the physics writing bodies back).
    void setPoseFromSimulation(Vector3 p, Quaternion q);

  private:
    friend class World;
    void markMoved() {
        moved_ = true;
        if (!children_.empty()) markChildrenMoved();
    }
    void markChildrenMoved();
    [[nodiscard]] Vector3 positionUnderParent() const;
    void setPositionUnderParent(Vector3 p);

    // What a root's position and its writes touch comes first, so that it shares a cache line with the
    // owner's world pointer (SceneObject puts the transform right after it).
    SceneObject* owner_;
    SceneObject* parent_ = nullptr;
    Vector3 localPosition_;
    bool moved_ = true;
    std::vector<SceneObject*> children_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
};

} // namespace host
