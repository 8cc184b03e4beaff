#pragma once

#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

namespace host {
class RigidBody;
}

/// Lets a movable body be caught by gravity fields. Inside a "gravityUp" field it floats toward a point
/// far above for a limited lift time; inside a "gravityTowards" or "gravityTowards2" field it is drawn
/// toward the field's origin, fast or slower, for as long as it stays; a "bottlefire" volume sets it on
/// fire once. The body is moved by setting its position each frame with its gravity off; leaving a field
/// or running out of lift time switches gravity back on and it falls.
class OnTriggerGravityUp : public host::Component {
  public:
    host::Ref<host::SceneObject> fire;

    OnTriggerGravityUp() = default;
    OnTriggerGravityUp(const OnTriggerGravityUp&) = default;

    void onStart() override;
    void onFrame() override;
    void onTriggerEntry(const host::Contact& other) override;
    void onTriggerExit(const host::Contact& other) override;

    static void describe(host::ClassBuilder& c);

  private:
    /// Entry into a pull field: its origin becomes the goal and the approach `factor` times faster.
    void pullToward(const host::Contact& field, float factor);
    /// Exit from a pull field: the approach rate goes back and the body falls.
    void release(float factor);

    bool oneTimeUsage = false;  // inside a "gravityUp" field
    bool oneTimeUsage1 = false; // inside a "gravityTowards" field
    bool oneTimeUsage2 = false; // inside a "gravityTowards2" field
    bool oneTimeUsage3 = false; // on fire, for good
    bool canLerp = false;
    host::Ref<host::RigidBody> rb;
    host::Vector3 destination;
    float timer = 3.5f;
    float speed = 0;
    bool hasNotTimer = false;
};
