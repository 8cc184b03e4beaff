#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

class GameManager;

/// The projectile of the massive strike: its first contact with the ground or a structure starts the
/// strike, leaves an explosion a unit above it and removes the projectile.
class OnCollsionMassiveAttack5 : public host::Component {
  public:
    host::Ref<host::SceneObject> explosionFX;
    host::Ref<::GameManager> GameManager;

    void onContact(const host::Contact& other) override;
    static void describe(host::ClassBuilder& c);

  private:
    bool oneTimeUsage = false;
};
