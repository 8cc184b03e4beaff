// Lifetime: an object goes a fixed time after it first went live, switched off by then or not.

#include "host_fixture.h"

#include "host/scene/lifetime.h"
#include "host/scene/world.h"

#include <gtest/gtest.h>

namespace host::testing {
namespace {

class LifetimeTest : public HostFixture {};

TEST_F(LifetimeTest, RemovesItsObjectOnTimeEvenWhenTheObjectSwitchedItselfOff) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "Shot", "components": [{"type": "Lifetime", "seconds": 1}]},
      {"name": "Later", "active": false, "components": [{"type": "Lifetime", "seconds": 1}]}]})"));
    runFrames(30);
    object("/Shot").setActive(false);
    object("/Later").setActive(true); // its second begins now
    runFrames(31);
    EXPECT_EQ(world.find("/Shot"), nullptr);
    EXPECT_NE(world.find("/Later"), nullptr);
    runFrames(30);
    EXPECT_EQ(world.find("/Later"), nullptr);
}

// A world's registered component is its own: another world does not see it, a newer one takes its place,
// and it reads as empty once destroyed, with nothing to undo when the world goes.
TEST_F(LifetimeTest, ASingletonBelongsToItsWorld) {
    Tracer& first = world.createObject("First").addComponent<Tracer>();
    world.setSingleton(first);
    {
        SceneHost other{platform, prefs, audio};
        EXPECT_EQ(other.world().singleton<Tracer>(), nullptr);
        other.world().setSingleton(other.world().createObject("Elsewhere").addComponent<Tracer>());
    }
    EXPECT_EQ(world.singleton<Tracer>(), &first);
    Tracer& second = world.createObject("Second").addComponent<Tracer>();
    world.setSingleton(second);
    EXPECT_EQ(world.singleton<Tracer>(), &second);
    world.destroy(second.object());
    EXPECT_EQ(world.singleton<Tracer>(), nullptr);
}

} // namespace
} // namespace host::testing
