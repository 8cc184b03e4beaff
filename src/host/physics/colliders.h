#pragma once

#include "host/math/vector3.h"
#include "host/mesh/primitive_meshes.h"
#include "host/meta/field_types.h"
#include "host/physics/physics_world.h"
#include "host/scene/component.h"

#include <string>
#include <utility>

namespace host {

class BulletPhysics;
class RigidBody;

enum class Axis { X, Y, Z };
template <> struct EnumNames<Axis> {
    static constexpr std::pair<const char*, Axis> values[] = {{"x", Axis::X}, {"y", Axis::Y}, {"z", Axis::Z}};
};

/// A collider's shape in its object's space, before the object's scale.
struct ColliderShape {
    enum class Kind { None, Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::None;
    Vector3 size;             // box: full size
    float radius = 0;         // sphere, capsule
    float height = 0;         // capsule: end to end, caps included
    Axis direction = Axis::Y; // capsule
    MeshName mesh;            // mesh: a primitive ("box", "sphere", "cylinder", "capsule", "plane", "quad")
};

/// A shape for the simulation. Without a RigidBody on its object or an ancestor it is static; otherwise it
/// is part of the nearest such body. Scaled by its object's lossy scale. A trigger takes no contact
/// response and reports entry and exit; rays pass through triggers unless they are ray targets. Disabling
/// or destroying a collider takes it out of the simulation at once.
///
/// A body made of several colliders takes its friction and bounciness from its first solid collider.
class Collider : public Component {
  public:
    [[nodiscard]] bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool on);
    /// Offset of the shape in the object's space (scaled with it).
    [[nodiscard]] Vector3 center() const { return center_; }
    void setCenter(Vector3 center);
    /// Friction and bounciness combine by averaging with the other side's.
    [[nodiscard]] float friction() const { return friction_; }
    void setFriction(float friction);
    [[nodiscard]] float bounciness() const { return bounciness_; }
    void setBounciness(float bounciness);
    [[nodiscard]] bool rayTarget() const { return rayTarget_; }
    void setRayTarget(bool on);

    /// The rigid body this collider is part of (the nearest active one on its object or an ancestor), or
    /// null for a static collider.
    [[nodiscard]] RigidBody* attachedRigidBody() const;
    [[nodiscard]] virtual ColliderShape shape() const { return {}; }

    void onActivate() override;
    void onDeactivate() override;
    ~Collider() override;
    static void describe(ClassBuilder& c);

  protected:
    /// Tells the simulation that the shape changed.
    void changed();

  private:
    friend class BulletPhysics;

    bool isTrigger_ = false;
    Vector3 center_;
    float friction_ = 0.6f;
    float bounciness_ = 0;
    bool rayTarget_ = false;
    PhysicsLink link_;
};

class BoxCollider : public Collider {
  public:
    [[nodiscard]] Vector3 size() const { return size_; }
    void setSize(Vector3 size);
    [[nodiscard]] ColliderShape shape() const override;
    static void describe(ClassBuilder& c);

  private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float radius);
    [[nodiscard]] ColliderShape shape() const override;
    static void describe(ClassBuilder& c);

  private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  public:
    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float radius);
    /// End to end, caps included.
    [[nodiscard]] float height() const { return height_; }
    void setHeight(float height);
    [[nodiscard]] Axis direction() const { return direction_; }
    void setDirection(Axis direction);
    [[nodiscard]] ColliderShape shape() const override;
    static void describe(ClassBuilder& c);

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    Axis direction_ = Axis::Y;
};

/// A primitive mesh as a collider: its convex hull on a rigid body, its triangles when static.
class MeshCollider : public Collider {
  public:
    [[nodiscard]] const std::string& mesh() const { return mesh_.name(); }
    void setMesh(std::string mesh);
    [[nodiscard]] ColliderShape shape() const override;
    static void describe(ClassBuilder& c);

  private:
    MeshName mesh_ = "box";
};

} // namespace host
