// Programming faults against the host's invariants stop the program with a sentence that names what broke.

#include "host_fixture.h"

#include "host/loop/scheduler.h"
#include "host/platform/block_pool.h"
#include "host/render/render_quality.h"
#include "host/scene/handle_table.h"
#include "host/scene/handler_list.h"
#include "host/scene/world.h"

namespace host::testing {
namespace {

// Runs the world's frame again from its own onFrame (World is the only kind of world there is).
class Reentrant : public Component {
  public:
    void onFrame() override { static_cast<World&>(world()).runFrame(1.0 / 60.0); }
    static void describe(ClassBuilder&) {}
};
HOST_COMPONENT(Reentrant)

class Invariants : public HostFixture {
  protected:
    void SetUp() override {
#ifdef NDEBUG
        GTEST_SKIP() << "host asserts are checked in builds without NDEBUG";
#endif
        // The child forks from this process, so its scratch folder is this fixture's, which the parent
        // removes.
        ::testing::FLAGS_gtest_death_test_style = "fast";
    }
};

TEST_F(Invariants, AHandleTheTableNeverIssuedIsNamed) {
    HandleTable table;
    const HandleId live = table.add(&table);
    table.release(live);
    table.release(live); // released again once no longer live: allowed
    EXPECT_DEATH(table.release({7, 1}), "handle 7.1 was never issued by this table");
    EXPECT_DEATH(table.release({live.index, live.generation + 5}), "was never issued by this table");
    EXPECT_DEATH((void)table.add(nullptr), "not for null");
}

TEST_F(Invariants, TheFrameIsNotRunFromInsideItself) {
    world.createObject("Loop").addComponent<Reentrant>();
    EXPECT_DEATH(runFrames(1), "World::runFrame was called from inside a frame");
}

TEST_F(Invariants, AHandlerListHoldsOnlyClassesWithTheHandler) {
    HandlerList frames(&ClassInfo::frameLoop, &Component::onFrame);
    SceneObject& o = world.createObject("O");
    auto& quality = o.addComponent<RenderQuality>(); // no onFrame
    runFrames(1);
    frames.members.push_back(&quality);
    EXPECT_DEATH(frames.run(host.world()),
                 "a RenderQuality is in a handler list, but its class does not override");
}

TEST_F(Invariants, OnlyARunningRoutineWaitsOnTheTimerRing) {
    EXPECT_DEATH(host.world().scheduler().suspendFor(7, 1), "routine slot 7 is not a running routine");
    EXPECT_DEATH(host.world().scheduler().suspendUntilNextFrame(0),
                 "routine slot 0 is not a running routine");
}

TEST_F(Invariants, TheBlockPoolTakesBackABlockOnceAndAtItsOwnSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every block is an allocation of its own, checked by it";
#else
    void* block = allocateBlock(BlockKind::SceneNode, 48);
    EXPECT_DEATH(freeBlock(BlockKind::SceneNode, block, 64),
                 "a block of 48 bytes was freed as one of 64 bytes");
    EXPECT_DEATH(freeBlock(BlockKind::SceneNode, static_cast<char*>(block) + 16, 48),
                 "or from inside a block");
    freeBlock(BlockKind::SceneNode, block, 48);
    EXPECT_DEATH(freeBlock(BlockKind::SceneNode, block, 48), "a block of 48 bytes was freed twice");
#endif
}

TEST_F(Invariants, AClassIsRegisteredOnce) {
    EXPECT_DEATH(ClassRegistry::instance().add<RenderQuality>("RenderQuality"),
                 "component class RenderQuality is registered twice");
}

} // namespace
} // namespace host::testing
