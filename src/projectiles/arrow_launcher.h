#pragma once

#include "host/loop/routine.h"
#include "host/math/vector3.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

namespace host {
class RigidBody;
class Transform;
} // namespace host

namespace projectiles {

/// The throw that rises `h` above `from` and comes down on `target`'s height right above it, under the
/// vertical gravity `gravity` (negative is down). Without a real solution (the target higher than the
/// apex, h or gravity of the wrong sign) the horizontal part is the fixed (-4.4, 0, -8.8).
[[nodiscard]] host::Vector3 ballisticLaunchVelocity(host::Vector3 from, host::Vector3 target, float h,
                                                    float gravity);

} // namespace projectiles

/// Throws the rigid body `arrow` on a ballistic arc onto `targetOld` when the component starts: sets the
/// scene's gravity to (0, gravity, 0) and gives the body one velocity; the simulation does the rest.
class ArrowLauncher : public host::Component {
  public:
    /// The world's launcher that started most recently; null once it is gone.
    [[nodiscard]] static ArrowLauncher* Instance(const host::WorldApi& world);

    host::Ref<host::RigidBody> arrow;
    bool destroyThisAfterTime = false;
    host::Ref<host::SceneObject> targetOld;
    host::Vector3 target2;
    float h = 22;
    float gravity = -18;

    ArrowLauncher() = default;
    ArrowLauncher(const ArrowLauncher&) = default;

    void onStart() override;
    void Launch();
    /// `t` is not used.
    void SetTargetAndLaunch(host::Vector3 t, host::Transform& tt);

    static void describe(host::ClassBuilder& c);

  private:
    [[nodiscard]] host::Vector3 CalculateLaunchVelocity() const;
    host::Routine CallInvokeFunction();
};
