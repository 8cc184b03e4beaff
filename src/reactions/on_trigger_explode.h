#pragma once

#include "host/loop/routine.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

class PlaneLerp;

namespace host {
class Renderer;
class RigidBody;
} // namespace host

/// An explosive charge. It goes off when a collider tagged "Hit" or "break" enters its trigger or touches
/// it (each of the three paths once), or after a delay another component starts; on an aircraft
/// (hasParent) it also breaks the aircraft up. With explodeOnTriger cleared a hit freezes `rb` instead.
/// After going off, a clean-up removes the aircraft's mover, or switches the charge's own object off.
class OnTriggerExplode : public host::Component {
  public:
    host::Ref<host::SceneObject> explosion;
    host::Ref<host::SceneObject> breakablePlane;
    host::Ref<host::Renderer> mesh; // the carrier's mesh renderer (any renderer will do)
    bool hasParent = false;
    host::Ref<PlaneLerp> parent;
    host::Ref<host::SceneObject> bomb;
    host::Ref<host::RigidBody> rb;
    bool takeColAfterTime = false;
    int colTimer = 0;
    bool explodeOnTriger = true;

    void onStart() override;
    void onTriggerEntry(const host::Contact& other) override;
    void onContact(const host::Contact& other) override;

    /// Sets the charge off `num` seconds of game time from now (a routine on this charge).
    void ExplodeAfterTime(float num);
    host::Routine Explode(float num);

    static void describe(host::ClassBuilder& c);

  private:
    enum class Way { Copy, InPlace, Full };

    /// Goes off: breaks the carrier up in the given way, leaves an explosion and starts the clean-up.
    void goOff(Way way);
    /// Holds `rb` still and stops the animation of its first child.
    void freeze();
    host::Routine CallInvokeFunction();
    host::Routine CallInvokeFunction1();
    /// Whether this charge's own clean-up has already removed the aircraft's mover.
    [[nodiscard]] bool moverRemoved() const;

    bool oneTimeusage = false;
    bool oneTimeusage1 = false;
    bool oneTimeusage2 = false;
    bool removedMover_ = false;
};
