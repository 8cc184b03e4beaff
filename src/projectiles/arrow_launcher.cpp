#include "projectiles/arrow_launcher.h"

#include "host/meta/class_registry.h"
#include "host/physics/physics_world.h"
#include "host/physics/rigid_body.h"
#include "host/platform/log.h"
#include "host/scene/world_api.h"

#include <cmath>
#include <cstdio>
#include <string>

HOST_COMPONENT(ArrowLauncher)

namespace {
constexpr double kRemoveAfter = 1.3;

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

constexpr host::Vector3 kNoSolution{-4.4f, 0, -8.8f};
} // namespace

namespace projectiles {

host::Vector3 ballisticLaunchVelocity(host::Vector3 from, host::Vector3 target, float h, float gravity) {
    // Single precision, in this order, so that results match to the last bit wherever they are computed.
    const float g = gravity;
    const float dx = target.x - from.x;
    const float dy = target.y - from.y;
    const float dz = target.z - from.z;
    const float vUp = std::sqrt((g * -2.0f) * h);
    const float tUp = std::sqrt((h * -2.0f) / g);
    const float tDown = std::sqrt(((dy - h) * 2.0f) / g);
    const float tFlight = tUp + tDown;
    host::Vector3 horizontal{dx / tFlight, 0.0f / tFlight, dz / tFlight};
    if (std::isnan(horizontal.x)) horizontal = kNoSolution;
    return host::Vector3::up() * vUp + horizontal;
}

} // namespace projectiles

void ArrowLauncher::describe(host::ClassBuilder& c) {
    using A = ArrowLauncher;
    c.field<&A::arrow>("arrow");
    c.field<&A::destroyThisAfterTime>("destroyThisAfterTime");
    c.field<&A::targetOld>("targetOld");
    c.field<&A::target2>("target2");
    c.field<&A::h>("h");
    c.field<&A::gravity>("gravity");
    c.operation<&A::Launch>("Launch");
    c.operation<&A::SetTargetAndLaunch>("SetTargetAndLaunch");
    c.routine<&A::CallInvokeFunction>("CallInvokeFunction");
}

ArrowLauncher* ArrowLauncher::Instance(const host::WorldApi& world) {
    return world.singleton<ArrowLauncher>();
}

void ArrowLauncher::onStart() {
    world().setSingleton(*this);
    arrow->setUseGravity(false);
    Launch();
    if (destroyThisAfterTime) startRoutine(CallInvokeFunction());
}

void ArrowLauncher::Launch() {
    // Both references are needed before anything changes, so a missing one leaves the scene as it was.
    host::RigidBody& body = *arrow;
    (void)*targetOld;
    // Without a rise and a downward pull there is no arc: the velocity would not be a number, and neither
    // would the body's pose after the next step.
    if (!(h > 0) || !(gravity < 0)) {
        world().log().write("ArrowLauncher.Launch: h must be positive and gravity negative, not h " +
                            number(h) + " and gravity " + number(gravity) + " on '" + object().name() + "'");
        return;
    }
    const host::Vector3 velocity = CalculateLaunchVelocity();
    world().physics().setGravity(host::Vector3{0, gravity, 0});
    body.setUseGravity(true);
    body.setVelocity(velocity);
}

void ArrowLauncher::SetTargetAndLaunch(host::Vector3 t, host::Transform& tt) {
    (void)t;
    targetOld = host::Ref<host::SceneObject>(&tt.object());
    Launch();
}

host::Vector3 ArrowLauncher::CalculateLaunchVelocity() const {
    return projectiles::ballisticLaunchVelocity(arrow->transform().position(),
                                                targetOld->transform().position(), h, gravity);
}

host::Routine ArrowLauncher::CallInvokeFunction() {
    co_await host::wait(kRemoveAfter);
    world().destroy(*this);
}
