#pragma once

#include "host/scene/component.h"

namespace host {

/// The push of a blast on what lies around it. In the first physics step after it becomes active, every
/// dynamic rigid body whose object lies within `radius` of this object gets an impulse away from it and is
/// woken (frozen debris too): `force` at the centre, falling off linearly to nothing at the radius, its
/// direction tilted upward by `upwardShare` (0 straight away from the centre, 1 straight up). A light body
/// gains at most `maxSpeedChange` at the centre, falling off the same way, so that a bottle beside a crate
/// is thrown, not shot out of the room.
/// Kinematic bodies stay where they are, and so do bodies that carry a BlastProof (a live charge or a
/// projectile on its way, which a push would send off its mark). It pushes once per activation.
class BlastPush : public Component {
  public:
    float radius = 6;
    float force = 20;
    float upwardShare = 0.4f;
    float maxSpeedChange = 16;

    void onActivate() override;
    void onPhysicsStep() override;
    static void describe(ClassBuilder& c);

  private:
    bool pending = false;
};

/// Marks a rigid body's object as one that blasts do not push (see BlastPush).
class BlastProof : public Component {
  public:
    static void describe(ClassBuilder&) {}
};

} // namespace host
