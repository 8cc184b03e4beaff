// The ballistic solution, and what the session runner cannot reach: the destination operations of the
// guided projectile that take a target or a point, frames longer than the runner's fixed step, a launcher
// or a bomb configured wrongly.

#include "in_process_host.h"

#include "attacks/mouse_position.h"
#include "game_flow/game_manager.h"
#include "host/input/input.h"
#include "host/physics/colliders.h"
#include "host/physics/physics_world.h"
#include "host/physics/rigid_body.h"
#include "host/platform/log.h"
#include "host/render/render_components.h"
#include "host/scene/world.h"
#include "projectiles/arrow_launcher.h"
#include "projectiles/obj_lerp.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using host::Vector3;

// ---- the ballistic solution
// ---------------------------------------------------------------------------------

TEST(BallisticSolution, DefaultArcRisesTo22AndComesDownOnTheTarget) {
    // The rise depends on apex and gravity alone: sqrt(2 · 18 · 22) = sqrt(792), about 28.14 units
    // a second. At 18 units/s² the climb then takes 28.14 / 18 = 1.5635 s, the tUp of the cases
    // below.
    const float vUp = std::sqrt(792.0f);
    const struct {
        Vector3 target;
        // Climb plus the fall from the apex to the target's height. For the target 10 units up the
        // fall is 22 - 10 = 12 units, sqrt(2 · 12 / 18) = 1.155 s, and 1.5635 + 1.155 matches
        // 2.719 within the tolerance.
        double flight; // seconds, from the horizontal speed
    } cases[] = {
        {{20, 0, 0}, 3.127},   // level: tDown = tUp = 1.5635
        {{0, 10, -20}, 2.719}, // 10 units up: tDown = sqrt(24 / 18)
        {{12, -5, 16}, 3.296}, // 5 units down: tDown = sqrt(54 / 18)
    };
    for (const auto& c : cases) {
        const Vector3 v = projectiles::ballisticLaunchVelocity({0, 0, 0}, c.target, 22, -18);
        // Compared without tolerance, because the vertical speed must not vary with where the
        // target lies.
        EXPECT_EQ(v.y, vUp);
        // The horizontal speed is constant over the flight, so distance over speed gives back the
        // flight time: 20 / 6.396 = 3.127 s for the level target.
        const double horizontal = std::hypot(v.x, v.z), distance = std::hypot(c.target.x, c.target.z);
        EXPECT_NEAR(distance / horizontal, c.flight, 1e-3) << c.target.y;
        // Straight at the target.
        EXPECT_NEAR(v.x * c.target.z - v.z * c.target.x, 0, 1e-5);
    }
    // One speed checked as a plain figure: 20 / 3.127 = 6.396, within 0.005 of 6.40.
    EXPECT_NEAR(projectiles::ballisticLaunchVelocity({0, 0, 0}, {20, 0, 0}, 22, -18).x, 6.40, 5e-3);
}

// Both throws cover the same displacement, since 13 - (-7) = 20 while y and z do not change. The
// coordinates are small whole numbers, so their differences are exact in float and the two results
// can be compared for equality.
TEST(BallisticSolution, FromTheLaunchPointNotTheOrigin) {
    const Vector3 a = projectiles::ballisticLaunchVelocity({0, 0, 0}, {20, 0, 0}, 22, -18);
    const Vector3 b = projectiles::ballisticLaunchVelocity({-7, 3, 5}, {13, 3, 5}, 22, -18);
    EXPECT_EQ(a, b);
}

TEST(BallisticSolution, EdgesOfTheSolution) {
    const float vUp = std::sqrt(792.0f);
    // Higher than the apex: no solution, the fixed sideways throw whatever the direction.
    EXPECT_EQ(projectiles::ballisticLaunchVelocity({0, 0, 0}, {50, 30, 50}, 22, -18),
              (Vector3{-4.4f, vUp, -8.8f}));
    // At the apex's height: the rise alone.
    const Vector3 atApex = projectiles::ballisticLaunchVelocity({0, 0, 0}, {10, 22, 0}, 22, -18);
    // With the target at height 22 nothing is left to fall, so the flight is the climb of sqrt(2 ·
    // 22 / 18) = 1.5635 s and x must be 10 / 1.5635 = 6.396.
    EXPECT_NEAR(10 / atApex.x, std::sqrt(44.0 / 18), 1e-5);
    // Straight above or below, reachable: no sideways speed.
    EXPECT_EQ(projectiles::ballisticLaunchVelocity({1, 2, 3}, {1, -8, 3}, 22, -18), (Vector3{0, vUp, 0}));
    // A non-negative gravity or apex leaves no usable throw.
    for (const auto& [h, g] : {std::pair{22.0f, 18.0f}, {-22.0f, -18.0f}}) {
        // Either wrong sign puts -792 under the root of the rise, hence NaN. The sideways
        // components have to be NaN as well, so that a result of this kind cannot pass for a
        // usable one in part.
        const Vector3 v = projectiles::ballisticLaunchVelocity({0, 0, 0}, {20, 0, 0}, h, g);
        EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z)) << h << " " << g;
    }
}

// ---- in-process fixture
// --------------------------------------------------------------------------------------

class AttacksScene : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can use the world
    // without asking whether the scene loaded. The single frame takes the scene past its first
    // update before a test changes anything.
    void SetUp() override {
        ASSERT_TRUE(host_.start("tests/scenarios/attacks/data", "Gameplay")) << host_.error();
        host_.frames(1);
    }

    static constexpr double kFrame = test_support::InProcessHost::kFrame;

    host::World& world() { return host_.world(); }

    // A live copy of the rocket template (no gravity of its own, lerpSpeed 10), started.
    ObjLerp& rocket(Vector3 at) {
        // No frame runs in this helper, so a test can still set flags or a destination before the
        // copy's first update.
        const auto& tpl = *world().findTemplate("Rocket")->findComponent<ObjLerp>();
        ObjLerp& copy = world().copy(tpl, at, {});
        copy.object().setActive(true);
        return copy;
    }

    // A private or public field as the runner's dump shows it.
    static nlohmann::json field(host::Component& c, const std::string& name) {
        // Going through the class info reaches private fields too. The check is not fatal because
        // an ASSERT cannot stand in a function that returns a value; the null JSON for an unknown
        // name then makes the caller's comparison fail instead of dereferencing a null pointer.
        const host::FieldInfo* f = c.classInfo().findField(name);
        EXPECT_NE(f, nullptr) << name;
        return f ? f->dump(f->access(c)) : nlohmann::json();
    }
    // Needs an array of at least three numbers. Reading them back as float lets them be compared
    // exactly with Vector3 literals.
    static Vector3 vec(const nlohmann::json& v) {
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    }

    // GoogleTest builds a new fixture for each test, so a changed time scale, gravity, pointer or
    // log goes away with this host and no test has to restore it.
    test_support::InProcessHost host_;
};

// The start of a flight halves the time scale, so a scale still at 1 after five frames shows that
// no flight has begun.
TEST_F(AttacksScene, ACopyWithoutADestinationStaysAndLeavesTheTimeScale) {
    ObjLerp& r = rocket({1, 2, 3});
    for (int i = 0; i < 5; ++i)
        world().runFrame(kFrame);
    EXPECT_EQ(r.transform().position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(world().time().timeScale(), 1.0f);
}

TEST_F(AttacksScene, ALongFrameLandsExactlyOnTheDestination) {
    ObjLerp& r = rocket({1, 2, 3});
    r.SetDestinationToExactPointPositionOnly({7.3f, -1.1f, 12.9f}, nullptr);
    // At a factor of 1 the step must give the destination itself. The coordinates have no exact
    // binary form, so a rounding residue of the interpolation would fail the exact comparison.
    world().runFrame(0.1); // dt × lerpSpeed = 1
    EXPECT_EQ(r.transform().position(), (Vector3{7.3f, -1.1f, 12.9f}));
}

TEST_F(AttacksScene, SecondDestinationWinsAndSetDestinationDownKeepsTheFlight) {
    ObjLerp& r = rocket({0, 0, 0});
    host::SceneObject& target = world().createObject("Target");
    target.transform().setPosition({4, 5, 6});
    r.SetDestinationToExactPointPositionOnly({100, 0, 0}, nullptr);
    // Taken after the first destination has turned the rocket; an unchanged value after the next
    // call proves that SetDestinationToPoint replaces the destination without turning it.
    const Vector3 facing = r.transform().forward();
    r.SetDestinationToPoint(target.transform());
    EXPECT_EQ(r.transform().forward(), facing) << "only the exact-point operation turns the projectile";
    EXPECT_EQ(vec(field(r, "destination")), (Vector3{4, 5, 6}));
    // The first frame with a destination starts the flight, which sets oneTime and lowers the time
    // scale to 0.5.
    world().runFrame(kFrame);
    EXPECT_EQ(field(r, "oneTime"), true);
    EXPECT_EQ(world().time().timeScale(), 0.5f);

    // Put back to 1 by hand so that a second start of flight would show as 0.5 after the last
    // frame.
    world().time().setTimeScale(1);
    r.SetDestinationDown();
    EXPECT_EQ(vec(field(r, "destination")), (Vector3{4, 5, 6})) << "hasDownDestionation is clear";
    r.hasDownDestionation = true;
    // With the flag set the destination drops by 100 units, 5 - 100 = -95, and keeps its x and z.
    r.SetDestinationDown();
    EXPECT_EQ(vec(field(r, "destination")), (Vector3{4, -95, 6}));
    EXPECT_EQ(field(r, "oneTime"), true) << "no new start of flight";
    world().runFrame(kFrame);
    EXPECT_EQ(world().time().timeScale(), 1.0f);
}

TEST_F(AttacksScene, SinkingModeIgnoresTheDestination) {
    ObjLerp& r = rocket({0, 20, 0});
    // In this mode a step changes the height alone: x stays 0 although the destination lies at 50,
    // and y falls by a sixth of ten units to about 18.33.
    r.downLerp = true;
    r.SetDestinationToExactPointPositionOnly({50, 20, 0}, nullptr);
    world().runFrame(kFrame); // f = 10/60 at time scale 1
    const Vector3 p = r.transform().position();
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_NEAR(p.y, 20 - 10.0 / 6, 1e-5);
    EXPECT_GT(r.transform().forward().x, 0.99f) << "still turned toward the point";
}

TEST_F(AttacksScene, BlankAreaFlagMovesTheTargetOfSetDestinationToPointMyOnce) {
    auto& mp = *world().find("/Targeting")->findComponent<MousePosition>();
    host::SceneObject& target = world().createObject("Target");
    target.transform().setPosition({8, 5, 6});
    // The flag sits on the targeting component, not on a projectile, so the first projectile given
    // a destination uses it up for the others. The operation moves the target object itself and
    // then flies to its new place.
    mp.attack6BlankArea = true;
    ObjLerp& first = rocket({0, 0, 0});
    first.SetDestinationToPointMy(target.transform());
    EXPECT_EQ(target.transform().position(), (Vector3{-3, -15, 6}));
    EXPECT_EQ(vec(field(first, "destination")), (Vector3{-3, -15, 6}));
    EXPECT_FALSE(mp.attack6BlankArea);
    rocket({0, 0, 0}).SetDestinationToPointMy(target.transform());
    EXPECT_EQ(target.transform().position(), (Vector3{-3, -15, 6})) << "the flag was used up";

    mp.attack6BlankArea = true;
    rocket({0, 0, 0}).SetDestinationToExactPointPositionOnly({1, 1, 1}, nullptr);
    EXPECT_FALSE(mp.attack6BlankArea) << "cleared by the exact-point operation too";
}

TEST_F(AttacksScene, Attack4OperationsRememberTheirTarget) {
    host::SceneObject& target = world().createObject("Target");
    target.transform().setPosition({1, 1, 1});
    ObjLerp& r = rocket({0, 0, 0});
    // The target is moved to the given point, so afterwards the object and the destination agree
    // on {9, 8, 7}; destination2 keeps the object itself, which the dump shows as its path.
    r.SetDestinationToPointAttack4(target.transform(), {9, 8, 7});
    EXPECT_EQ(target.transform().position(), (Vector3{9, 8, 7}));
    EXPECT_EQ(vec(field(r, "destination")), (Vector3{9, 8, 7}));
    EXPECT_EQ(field(r, "destination2"), "/Target");

    // Moving the target by hand tells three possible sources apart: the old destination {9, 8, 7},
    // the target's present place {2, 2, 2} and the point argument {5, 5, 5}. Attack42 keeps the
    // first, Attack4Two takes the second, and neither takes the third.
    target.transform().setPosition({2, 2, 2});
    r.SetDestinationToPointAttack42(target.transform(), {5, 5, 5});
    EXPECT_EQ(vec(field(r, "destination")), (Vector3{9, 8, 7})) << "keeps its destination";
    r.SetDestinationToPointAttack4Two(target.transform(), {5, 5, 5});
    EXPECT_EQ(vec(field(r, "destination")), (Vector3{2, 2, 2}));
    EXPECT_EQ(field(r, "canLerp"), true);
}

TEST_F(AttacksScene, TheLaserSnapsOntoTheAimedDepthInALongFrame) {
    auto& gm = *world().find("/GameManager")->findComponent<GameManager>();
    gm.Category3Attack4();
    const host::Vector2 pointer{300, 200};
    world().input().movePointer(pointer);
    // Raised so that the half-second frame counts in full; a shorter delta would bring the factor
    // 2 · 0.5 = 1 below 1 and leave the laser short of the depth.
    world().time().setMaximumDeltaTime(1);
    world().runFrame(0.5);

    const auto& camera = *world().find("/MainCamera")->findComponent<host::Camera>();
    const host::Ray ray = camera.screenPointToRay(pointer);
    host::RaycastHit hit;
    // Fatal, because hit.point means nothing after a miss. The ray is the pointer's own, and only
    // its depth is used: x and y of the laser stay at 0 and 3.
    ASSERT_TRUE(world().physics().raycast(ray.origin, ray.direction, hit));
    const Vector3 laser = world().find("/Laser")->transform().position();
    EXPECT_EQ(laser.x, 0);
    EXPECT_EQ(laser.y, 3);
    EXPECT_FLOAT_EQ(laser.z, hit.point.z) << "f = clamp(2 dt, 0, 1) = 1";
}

TEST_F(AttacksScene, ALauncherWithAnUnusableArcRefusesToThrow) {
    const auto& tpl = *world().findTemplate("Lob3")->findComponent<ArrowLauncher>();
    for (const auto& [h, g] : {std::pair{-22.0f, -18.0f}, {22.0f, 0.0f}}) {
        // Set anew for each pair and different from both launcher values, so a launcher that
        // changed the world's gravity before refusing would be noticed.
        world().physics().setGravity({0, -25, 0});
        ArrowLauncher& launcher = world().copy(tpl, {0, 1, -30}, {});
        // Both values are set before the activation, so the launch in the first frame already sees
        // them.
        launcher.h = h;
        launcher.gravity = g;
        launcher.object().setActive(true);
        world().log().clear();
        world().runFrame(kFrame);
        ASSERT_EQ(world().log().lines().size(), 1u);
        EXPECT_EQ(world().log().lines()[0],
                  "ArrowLauncher.Launch: h must be positive and gravity negative, not h " +
                      std::string(h < 0 ? "-22" : "22") + " and gravity " + (g < 0 ? "-18" : "0") +
                      " on 'Lob3'");
        EXPECT_EQ(world().physics().gravity(), (Vector3{0, -25, 0}));
        // The NaN that ballisticLaunchVelocity returns for a negative apex must not reach the
        // arrow's body, nor a division by zero gravity.
        const Vector3 v = launcher.arrow->velocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
}

TEST_F(AttacksScene, ABombWithoutASphereColliderStillExplodes) {
    auto& gm = *world().find("/GameManager")->findComponent<GameManager>();
    gm.Category1Attack2();
    world().input().pressPointer({900, 568}); // open ground
    world().runFrame(kFrame);
    world().input().releasePointer();
    host::SceneObject* bomb = world().find("/Bomb");
    ASSERT_NE(bomb, nullptr);
    world().destroy(*bomb->findComponent<host::SphereCollider>());
    world().runFrame(kFrame);
    // Cleared after the frame that follows the collider's removal, so the one line expected below
    // comes from the explosion call itself.
    world().log().clear();

    auto& mp = *world().find("/Targeting")->findComponent<MousePosition>();
    mp.ExplodeBombAttack2();
    ASSERT_EQ(world().log().lines().size(), 1u);
    EXPECT_EQ(world().log().lines()[0],
              "MousePosition.ExplodeBombAttack2: the planted bomb 'Bomb' has no SphereCollider");
    ASSERT_NE(world().find("/Explosion"), nullptr);
    // The missing collider must not block the bomb cycle: after the explosion another bomb can be
    // planted.
    EXPECT_EQ(field(mp, "canPlaceBomb"), true);
}

} // namespace
