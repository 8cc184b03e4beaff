// Components that find surfaces with rays, from scene data: a beam that ends on the first surface below it,
// and an object that sets itself on the surface it was put on.

#include "host_fixture.h"

#include "host/math/vector3.h"

#include <gtest/gtest.h>

namespace host::testing {
namespace {

class SurfaceRaysTest : public HostFixture {
  protected:
    // The floor is 1 thick and centred at y -0.5, so its top is at 0, and it ends at x -20 and 20.
    // The block, scaled by 2 around y 1, has its top at 2 and its side at x -1. Field is a trigger
    // filling y 2.5 to 5.5 around x 5.
    void SetUp() override {
        ASSERT_TRUE(load(R"({"name": "Rays", "objects": [
          {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
          {"name": "Block", "position": [0, 1, 0], "scale": [2, 2, 2], "components": [{"type": "BoxCollider"}]},
          {"name": "Field", "position": [5, 4, 0], "components": [{"type": "BoxCollider", "isTrigger": true,
                                                                   "size": [3, 3, 3]}]},
          {"name": "Beam", "position": [0, 10, 0], "active": false,
           "components": [{"type": "RayBeam", "maxLength": 12, "stretch": [{"ref": "Core"}], "end": {"ref": "End"}}],
           "children": [{"name": "Core", "scale": [0.2, 1, 0.2]}, {"name": "End"}]},
          {"name": "Charge", "active": false, "components": [{"type": "SitOnSurface"}],
           "children": [{"name": "Top", "position": [0, 0.5, 0]}]}
        ]})"));
        runFrames(2);
    }
};

TEST_F(SurfaceRaysTest, ABeamEndsOnTheFirstSolidSurfaceBelowItAndFollowsWhereItIsMoved) {
    struct Case {
        float x;
        float length; // from y = 10
        const char* what;
    };
    object("/Beam").setActive(true);
    // From y 10 the block's top is 8 away. At x 5 the trigger is passed and the floor is 10 away.
    // At x -30 there is no floor, so maxLength, 12, decides.
    for (const Case& c : {Case{0, 8, "the block's top at 2"}, Case{5, 10, "through the trigger to the floor"},
                          Case{-30, 12, "beyond the floor: its full length"}}) {
        SCOPED_TRACE(c.what);
        object("/Beam").transform().setPosition({c.x, 10, 0});
        // The beam needs a frame to follow its new position.
        runFrames(1);
        EXPECT_NEAR(object("/Beam/End").transform().position().y, 10 - c.length, 1e-3f);
        EXPECT_NEAR(object("/Beam/Core").transform().position().y, 10 - c.length / 2, 1e-3f);
        // A length of 8 gives a scale of 4 with the centre at y 6; the width must stay untouched.
        EXPECT_NEAR(object("/Beam/Core").transform().localScale().y, c.length / 2, 1e-3f) << "a 2-unit mesh";
        EXPECT_NEAR(object("/Beam/Core").transform().localScale().x, 0.2f, 1e-6f);
    }
}

TEST_F(SurfaceRaysTest, AnObjectPutOnASurfaceStandsOnItsNormal) {
    struct Case {
        Vector3 at, up;
        const char* what;
    };
    for (const Case& c :
         {Case{{0, 2, 0.3f}, {0, 1, 0}, "on the block's top"},
          Case{{-1, 1, 0.2f}, {-1, 0, 0}, "on the block's side"}, Case{{6, 0, 6}, {0, 1, 0}, "on the floor"},
          Case{{6, 3, 6}, {0, 1, 0}, "in the air: as it was"}}) {
        SCOPED_TRACE(c.what);
        SceneObject& charge = object("/Charge");
        // Activation is what seats the object, so it is switched off, placed, and switched on
        // again for each case. The checks follow with no frame between. Resetting the rotation
        // removes the tilt left by the case before.
        charge.setActive(false);
        charge.transform().setPosition(c.at);
        charge.transform().setRotation(Quaternion::identity());
        charge.setActive(true);
        EXPECT_LT(distance(charge.transform().position(), c.at), 1e-3f);
        EXPECT_LT(distance(charge.transform().up(), c.up), 1e-3f);
        // Top sits 0.5 along the object's own up axis. On the block's side that puts it at (-1.5,
        // 1, 0.2).
        EXPECT_LT(distance(object("/Charge/Top").transform().position(), c.at + c.up * 0.5f), 1e-3f)
            << "the model is outside the surface";
    }
    // The streamed front() is evaluated only if the check fails, when the log has at least one
    // line.
    EXPECT_TRUE(logLines().empty()) << logLines().front();
}

} // namespace
} // namespace host::testing
