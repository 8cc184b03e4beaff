/*
 * Connects the body and collider components to the class registry on one side and to the world's
 * physics on the other. A setter stores its value in the component first and then, only while
 * link_.record is set, tells the simulation; without a record the component's own members are all
 * there is. Settings go out through refresh, which is handed the component itself, while
 * velocities, forces and sleep have calls of their own. Activation attaches a component, and
 * deactivation or destruction detaches it if it is still linked.
 */
#include "host/meta/class_registry.h"
#include "host/physics/colliders.h"
#include "host/physics/rigid_body.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

namespace host {

HOST_COMPONENT(RigidBody)
HOST_COMPONENT(Collider)
HOST_COMPONENT(BoxCollider)
HOST_COMPONENT(SphereCollider)
HOST_COMPONENT(CapsuleCollider)
HOST_COMPONENT(MeshCollider)

// ---- RigidBody -------------------------------------------------------------------------------------------

void RigidBody::describe(ClassBuilder& c) {
    // A registry write lands in the member without passing through the setter, so this hook does
    // what the setter does after its assignment. The cast down holds because the hook is given
    // only to RigidBody's own fields.
    constexpr auto bodyChanged = [](Component& self) { static_cast<RigidBody&>(self).changed(); };
    c.field<&RigidBody::mass_>("mass").afterWrite(bodyChanged);
    c.field<&RigidBody::useGravity_>("useGravity").afterWrite(bodyChanged);
    // Takes the same path as setIsKinematic: a plain bodyChanged would leave out the world's
    // retest.
    c.field<&RigidBody::isKinematic_>("isKinematic").afterWrite([](Component& self) {
        static_cast<RigidBody&>(self).kinematicChanged();
    });
    c.field<&RigidBody::drag_>("drag").afterWrite(bodyChanged);
    c.field<&RigidBody::angularDrag_>("angularDrag").afterWrite(bodyChanged);
    c.field<&RigidBody::isDebris_>("isDebris").afterWrite(bodyChanged);
    c.field<&RigidBody::freezeRotation_>("freezeRotation").afterWrite(bodyChanged);
    // The new value is already in velocity_, so storing it again changes nothing; the call is
    // there to hand it to a linked simulation, which refresh does not do with a velocity.
    c.field<&RigidBody::velocity_>("velocity").afterWrite([](Component& self) {
        auto& body = static_cast<RigidBody&>(self);
        body.setVelocity(body.velocity_);
    });
    c.field<&RigidBody::angularVelocity_>("angularVelocity").afterWrite([](Component& self) {
        auto& body = static_cast<RigidBody&>(self);
        body.setAngularVelocity(body.angularVelocity_);
    });
    c.operation<&RigidBody::WakeUp>("WakeUp");
    c.operation<&RigidBody::Sleep>("Sleep");
}

void RigidBody::changed() {
    if (link_.record) world().physics().refresh(*this);
}

// The value is stored as given, zero and negatives included. It must be stored before changed(),
// because refresh gets no value of its own, only the body.
void RigidBody::setMass(float mass) {
    mass_ = mass;
    changed();
}
void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    changed();
}
void RigidBody::setIsKinematic(bool on) {
    isKinematic_ = on;
    kinematicChanged();
}

// The retest is asked for even when the body has no record. changed() looks at the link
// afterwards, so it follows whatever link the retest leaves.
void RigidBody::kinematicChanged() {
    world().retestActive(*this);
    changed();
}
void RigidBody::setDrag(float drag) {
    drag_ = drag;
    changed();
}
void RigidBody::setAngularDrag(float drag) {
    angularDrag_ = drag;
    changed();
}
void RigidBody::setIsDebris(bool on) {
    isDebris_ = on;
    changed();
}
void RigidBody::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    changed();
}

// While linked, the simulation's answer counts, since velocity_ holds just the last value written
// here and does not follow the motion.
Vector3 RigidBody::velocity() const {
    return link_.record ? world().physics().velocity(*this) : velocity_;
}

void RigidBody::setVelocity(Vector3 velocity) {
    velocity_ = velocity;
    if (link_.record) world().physics().setVelocity(*this, velocity);
}

Vector3 RigidBody::angularVelocity() const {
    return link_.record ? world().physics().angularVelocity(*this) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vector3 velocity) {
    angularVelocity_ = velocity;
    if (link_.record) world().physics().setAngularVelocity(*this, velocity);
}

// Unlinked, with a mass of 2, an Impulse of (6, 0, 0) adds (3, 0, 0) to velocity_, while a
// VelocityChange adds all of it. An Impulse on a mass of zero or less is dropped, which also
// avoids the division by zero; Force and Acceleration are dropped too.
void RigidBody::AddForce(Vector3 force, ForceMode mode) {
    // Outside the simulation only the instantaneous modes mean anything: they change the stored velocity.
    if (link_.record)
        world().physics().addForce(*this, force, mode);
    else if (mode == ForceMode::VelocityChange)
        velocity_ += force;
    else if (mode == ForceMode::Impulse && mass_ > 0)
        velocity_ += force / mass_;
}

bool RigidBody::isSleeping() const {
    return link_.record && world().physics().isSleeping(*this);
}

// Without a record the request is lost, not kept for a later activation.
void RigidBody::WakeUp() {
    if (link_.record) world().physics().setSleeping(*this, false);
}

void RigidBody::Sleep() {
    if (link_.record) world().physics().setSleeping(*this, true);
}

void RigidBody::onActivate() {
    world().physics().attach(*this);
}

// The record can be null even after onActivate, as a world without a simulation links nothing.
void RigidBody::onDeactivate() {
    if (link_.record) world().physics().detach(*this);
}

RigidBody::~RigidBody() {
    // Only at teardown is a component freed while still linked; everywhere else it was deactivated first.
    if (link_.record) world().physics().detach(*this);
}

// ---- colliders -------------------------------------------------------------------------------------------

void Collider::describe(ClassBuilder& c) {
    constexpr auto colliderChanged = [](Component& self) { static_cast<Collider&>(self).changed(); };
    c.field<&Collider::isTrigger_>("isTrigger").afterWrite(colliderChanged);
    c.field<&Collider::center_>("center").afterWrite(colliderChanged);
    c.field<&Collider::friction_>("friction").afterWrite(colliderChanged);
    c.field<&Collider::bounciness_>("bounciness").afterWrite(colliderChanged);
    c.field<&Collider::rayTarget_>("rayTarget").afterWrite(colliderChanged);
}

void Collider::changed() {
    if (link_.record) world().physics().refresh(*this);
}

void Collider::setIsTrigger(bool on) {
    isTrigger_ = on;
    changed();
}
void Collider::setCenter(Vector3 center) {
    center_ = center;
    changed();
}
void Collider::setFriction(float friction) {
    friction_ = friction;
    changed();
}
void Collider::setBounciness(float bounciness) {
    bounciness_ = bounciness;
    changed();
}
void Collider::setRayTarget(bool on) {
    rayTarget_ = on;
    changed();
}

// Looks through the collider's own object first, then each parent in turn, and the nearest active
// and enabled body wins. A disabled one is passed over: with a disabled body on the parent and an
// enabled one on the grandparent, the grandparent's is returned.
RigidBody* Collider::attachedRigidBody() const {
    for (SceneObject* o = &object(); o; o = o->transform().parent())
        for (const auto& c : o->components())
            if (auto* body = dynamic_cast<RigidBody*>(c.get()); body && body->isActiveAndEnabled())
                return body;
    return nullptr;
}

void Collider::onActivate() {
    world().physics().attach(*this);
}

void Collider::onDeactivate() {
    if (link_.record) world().physics().detach(*this);
}

// The box, sphere, capsule or mesh part is already destroyed here, so detach must not ask for the
// shape or its sizes.
Collider::~Collider() {
    if (link_.record) world().physics().detach(*this);
}

void BoxCollider::describe(ClassBuilder& c) {
    constexpr auto colliderChanged = [](Component& self) { static_cast<BoxCollider&>(self).changed(); };
    // The shared fields keep the hooks they get there; only the box's own field is added below.
    Collider::describe(c);
    c.field<&BoxCollider::size_>("size").afterWrite(colliderChanged);
}

void BoxCollider::setSize(Vector3 size) {
    size_ = size;
    changed();
}

// Carries the kind and the size alone: the centre is not part of the shape and has to be read from
// the collider.
ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size_;
    return s;
}

void SphereCollider::describe(ClassBuilder& c) {
    constexpr auto colliderChanged = [](Component& self) { static_cast<SphereCollider&>(self).changed(); };
    Collider::describe(c);
    c.field<&SphereCollider::radius_>("radius").afterWrite(colliderChanged);
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    changed();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius_;
    return s;
}

void CapsuleCollider::describe(ClassBuilder& c) {
    constexpr auto colliderChanged = [](Component& self) { static_cast<CapsuleCollider&>(self).changed(); };
    Collider::describe(c);
    c.field<&CapsuleCollider::radius_>("radius").afterWrite(colliderChanged);
    c.field<&CapsuleCollider::height_>("height").afterWrite(colliderChanged);
    c.field<&CapsuleCollider::direction_>("direction").afterWrite(colliderChanged);
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    changed();
}
void CapsuleCollider::setHeight(float height) {
    height_ = height;
    changed();
}
void CapsuleCollider::setDirection(Axis direction) {
    direction_ = direction;
    changed();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

void MeshCollider::describe(ClassBuilder& c) {
    constexpr auto colliderChanged = [](Component& self) { static_cast<MeshCollider&>(self).changed(); };
    Collider::describe(c);
    c.field<&MeshCollider::mesh_>("mesh").afterWrite(colliderChanged);
}

// Calls changed() even when the name is the same as before, so a linked collider is refreshed each
// time.
void MeshCollider::setMesh(std::string mesh) {
    mesh_ = std::move(mesh);
    changed();
}

// Hands on the mesh's name, not its geometry, and does not check whether it is empty or known.
ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.mesh = mesh_;
    return s;
}

} // namespace host
