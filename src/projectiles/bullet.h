#pragma once

#include "host/math/vector3.h"
#include "host/meta/settings_record.h"
#include "host/scene/ref.h"
#include "projectiles/poolable_object.h"

#include <string_view>

class BulletTrailScriptableObject;

namespace host {
class Renderer;
class RigidBody;
class TrailRenderer;
class Transform;
} // namespace host

/// A bullet that is activated, pushed and deactivated again rather than destroyed. Each activation shows
/// its body, gives its trail the configured look and arms a stop AutoDestroyTime seconds later; a trigger
/// hit stops it sooner. Stopped, it stands still and unseen while its trail fades for the trail's Time,
/// then its object deactivates.
class Bullet : public PoolableObject {
  public:
    static constexpr std::string_view DISABLE_METHOD_NAME = "Disable";
    static constexpr std::string_view DO_DISABLE_METHOD_NAME = "DoDisable";

    float AutoDestroyTime = 5;
    float MoveSpeed = 2;
    int Damage = 5;
    host::Ref<host::RigidBody> Rigidbody;
    host::SettingsRef<BulletTrailScriptableObject> TrailConfig;

    /// Spawn(Forward, Damage, Target): keeps the target and the damage, then changes the body's velocity at
    /// once by Forward × MoveSpeed, whatever its mass.
    virtual void Spawn(host::Vector3 forward, int damage, host::Transform* target);

    void onCreate() override;
    void onActivate() override;
    void onTriggerEntry(const host::Contact& contact) override;
    static void describe(host::ClassBuilder& c);

  protected:
    /// The stop: still, unseen, and deactivated once the trail has faded.
    void Disable();
    /// The deactivation.
    void DoDisable();

    host::Ref<host::TrailRenderer> Trail;
    host::Ref<host::SceneObject> Target;

  private:
    void ConfigureTrail();

    host::Ref<host::Renderer> Renderer;
    bool IsDisabling = false;
};
