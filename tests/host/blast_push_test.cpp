// A blast's push on the bodies around it, from scene data: what lies within its radius is thrown away from
// it and upward, what lies beyond and what is kinematic stays, and light bodies gain no more than the cap.

#include "host_fixture.h"

#include "host/physics/rigid_body.h"

#include <gtest/gtest.h>

namespace host::testing {
namespace {

class BlastPushTest : public HostFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(load(R"({"name": "Blast", "objects": [
          {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
          {"name": "Near", "position": [2, 0.5, 0],
           "components": [{"type": "RigidBody", "mass": 2}, {"type": "BoxCollider"}]},
          {"name": "Bottle", "position": [0, 0.5, 1.5],
           "components": [{"type": "RigidBody", "mass": 0.1}, {"type": "BoxCollider", "size": [0.3, 1, 0.3]}]},
          {"name": "Far", "position": [9, 0.5, 0],
           "components": [{"type": "RigidBody", "mass": 2}, {"type": "BoxCollider"}]},
          {"name": "Shell", "position": [0, 0.5, -2],
           "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}, {"type": "BlastProof"}]},
          {"name": "Post", "position": [-2, 0.5, 0],
           "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider"}]},
          {"name": "Blast", "active": false, "position": [0, 0.5, 0],
           "components": [{"type": "BlastPush", "radius": 6, "force": 20, "upwardShare": 0.5,
                           "maxSpeedChange": 12}]}
        ]})"));
        runFrames(60); // everything settles and goes to sleep on the ground
    }
    Vector3 velocityAfterBlast(std::string_view path) { return component<RigidBody>(path).velocity(); }
};

TEST_F(BlastPushTest, ThrowsWhatLiesWithinItsRadiusAwayAndUpAndLeavesTheRestAlone) {
    const Vector3 farAt = object("/Far").transform().position();
    object("/Blast").setActive(true);
    runFrames(2); // the push comes with the next physics step
    // 2 units out of 6: 20 x (1 - 2/6) = 13.3, half of it along +x and half up, tilted; mass 2.
    const Vector3 near = velocityAfterBlast("/Near");
    EXPECT_GT(near.x, 2.5f);
    EXPECT_GT(near.y, 2.5f);
    EXPECT_NEAR(near.magnitude(), 13.33f / 2, 0.8f);
    EXPECT_NEAR(near.z, 0, 0.2f);
    // 1.5 units along +z: 20 x 0.75 = 15 on 0.1 would be 150 a second; the cap holds it to 12 x 0.75.
    const Vector3 bottle = velocityAfterBlast("/Bottle");
    EXPECT_GT(bottle.z, 4);
    EXPECT_NEAR(bottle.magnitude(), 9, 1);

    runFrames(60);
    EXPECT_GT(object("/Near").transform().position().x, 3) << "thrown away from the blast";
    EXPECT_EQ(object("/Far").transform().position(), farAt) << "beyond the radius: not moved";
    EXPECT_EQ(object("/Post").transform().position(), (Vector3{-2, 0.5f, 0})) << "kinematic: stays";
    EXPECT_LT(distance(object("/Shell").transform().position(), Vector3{0, 0.5f, -2}), 0.01f)
        << "blast-proof";
    EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(BlastPushTest, PushesOncePerActivation) {
    object("/Blast").setActive(true);
    runFrames(150);
    const Vector3 settled = object("/Near").transform().position();
    runFrames(30);
    EXPECT_LT(distance(object("/Near").transform().position(), settled), 0.01f)
        << "no second push while it stays on";
    const Vector3 nearAt = settled;
    object("/Blast").setActive(false);
    object("/Blast").transform().setPosition(nearAt + Vector3{-1, 0, 0});
    object("/Blast").setActive(true);
    runFrames(2);
    EXPECT_GT(component<RigidBody>("/Near").velocity().x, 2) << "switched on again, it pushes again";
}

// Blasts pass over kinematic bodies without looking at them; one that stops being kinematic is seen again.
TEST_F(BlastPushTest, ABodyMadeKinematicIsLeftAloneAndPushedAgainOnceItIsNot) {
    RigidBody& near = component<RigidBody>("/Near");
    const Vector3 nearAt = object("/Near").transform().position();
    near.setIsKinematic(true);
    object("/Blast").setActive(true);
    runFrames(2);
    EXPECT_EQ(object("/Near").transform().position(), nearAt) << "kinematic: stays";

    near.setIsKinematic(false);
    object("/Blast").setActive(false);
    object("/Blast").setActive(true);
    runFrames(2);
    EXPECT_GT(near.velocity().x, 2) << "dynamic again: pushed";
}

} // namespace
} // namespace host::testing
