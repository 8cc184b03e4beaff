/*
 * A bullet is reused in a cycle: activation shows it and arms a timer, Spawn gives it damage and
 * speed, and a trigger hit or the timer calls Disable. That hides it and leads to DoDisable, after
 * the trail's time or at once when there is no trail or configuration.
 */
#include "projectiles/bullet.h"

#include "host/meta/class_registry.h"
#include "host/physics/rigid_body.h"
#include "host/render/render_components.h"
#include "projectiles/bullet_trail_scriptable_object.h"
#include "projectiles/damageable.h"

HOST_COMPONENT(Bullet)

void Bullet::describe(host::ClassBuilder& c) {
    PoolableObject::describe(c);
    c.field<&Bullet::AutoDestroyTime>("AutoDestroyTime");
    c.field<&Bullet::MoveSpeed>("MoveSpeed");
    c.field<&Bullet::Damage>("Damage");
    c.field<&Bullet::Rigidbody>("Rigidbody");
    c.field<&Bullet::TrailConfig>("TrailConfig");
    c.privateField<&Bullet::Trail>("Trail");
    c.privateField<&Bullet::Target>("Target");
    // Private to the class, but the scene data names the bullet's visible body.
    c.field<&Bullet::Renderer>("Renderer");
    c.privateField<&Bullet::IsDisabling>("IsDisabling");
    c.operation<&Bullet::Disable>(std::string(DISABLE_METHOD_NAME));
    c.operation<&Bullet::DoDisable>(std::string(DO_DISABLE_METHOD_NAME));
}

// The trail may be missing and is checked wherever it is used; the rigid body is used unchecked,
// so the object must have one.
void Bullet::onCreate() {
    Rigidbody = host::Ref<host::RigidBody>(object().findComponent<host::RigidBody>());
    Trail = host::Ref<host::TrailRenderer>(object().findComponent<host::TrailRenderer>());
}

void Bullet::onActivate() {
    if (host::Renderer* body = Renderer.get()) body->setEnabled(true);
    IsDisabling = false;
    // A stop left over from an earlier activation would cut this flight short.
    cancelCalls<&Bullet::Disable>();
    ConfigureTrail();
    callLater<&Bullet::Disable>(AutoDestroyTime);
}

void Bullet::Spawn(host::Vector3 Forward, int damage, host::Transform* target) {
    Target = host::Ref<host::SceneObject>(target ? &target->object() : nullptr);
    Damage = damage;
    // This adds to the velocity the body has, so a reused bullet relies on Disable having zeroed
    // it. A Forward of (0, 0, 1) at MoveSpeed 2 adds (0, 0, 2).
    Rigidbody->AddForce(Forward * MoveSpeed, host::ForceMode::VelocityChange);
}

void Bullet::onTriggerEntry(const host::Contact& contact) {
    if (host::SceneObject* other = contact.object.get())
        for (const auto& c : other->components())
            if (auto* damageable = dynamic_cast<IDamageable*>(c.get())) {
                // The first damageable component takes the hit and the search ends, so an object
                // with two is hurt once.
                damageable->TakeDamage(Damage);
                break;
            }
    Disable();
}

void Bullet::Disable() {
    // A further hit while the trail fades restarts the wait instead of leaving two deactivations
    // pending.
    cancelCalls<&Bullet::Disable>();
    cancelCalls<&Bullet::DoDisable>();
    Rigidbody->setVelocity(host::Vector3::zero());
    if (host::Renderer* body = Renderer.get()) body->setEnabled(false);
    if (Trail && TrailConfig) {
        IsDisabling = true;
        callLater<&Bullet::DoDisable>(TrailConfig->Time);
    } else {
        DoDisable();
    }
}

void Bullet::DoDisable() {
    // Emptied before the object deactivates, so this flight's streak is not left for the next one.
    if (Trail && TrailConfig) Trail->Clear();
    object().setActive(false);
}

void Bullet::ConfigureTrail() {
    if (Trail && TrailConfig) TrailConfig->SetupTrail(*Trail);
}
