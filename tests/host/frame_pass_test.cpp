// The onFrame and onPhysicsStep passes: scene order across classes, and components switched off or on
// by an earlier handler of the same pass.

#include "host_fixture.h"

#include "host/scene/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::testing {
namespace {

/// Notes its label at every frame and every physics step; in frame `atFrame` it switches `target` on or
/// off after noting.
class PassNote : public Component {
  public:
    std::string label;
    Ref<SceneObject> target;
    bool switchOn = false;
    int atFrame = -1;

    void onFrame() override {
        note(label);
        if (frame_++ == atFrame && target.get()) target->setActive(switchOn);
    }
    void onPhysicsStep() override { note(label + ".step"); }
    static void describe(ClassBuilder& c) {
        c.field<&PassNote::label>("label");
        c.field<&PassNote::target>("target");
        c.field<&PassNote::switchOn>("switchOn");
        c.field<&PassNote::atFrame>("atFrame");
    }

  private:
    int frame_ = 0;
};
HOST_COMPONENT(PassNote)

/// The same, as a class of its own, so that a pass has runs of two classes.
class OtherPassNote : public PassNote {
  public:
    static void describe(ClassBuilder& c) { PassNote::describe(c); }
};
HOST_COMPONENT(OtherPassNote)

class FramePassTest : public HostFixture {
  protected:
    template <class T> T& add(const std::string& name) {
        auto& c = world.createObject(name).addComponent<T>();
        c.label = name;
        return c;
    }
    std::vector<std::string> frame() {
        journal().clear();
        host.world().runFrame(0.02); // one physics step
        return journal();
    }
};

TEST_F(FramePassTest, ClassesInterleavedInTheSceneRunInSceneOrder) {
    add<PassNote>("A");
    add<OtherPassNote>("B");
    add<OtherPassNote>("C");
    add<PassNote>("D");
    frame(); // starts
    EXPECT_EQ(frame(),
              (std::vector<std::string>{"A.step", "B.step", "C.step", "D.step", "A", "B", "C", "D"}));
}

TEST_F(FramePassTest, AnEarlierHandlerDecidesWhetherALaterComponentRunsInTheSamePass) {
    struct Case {
        const char* name;
        bool switchOn;
        bool targetStarted; // it ran a frame before it was switched off
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"switched off", false, true, {"A", "B", "D"}},
        {"switched on again", true, true, {"A", "B", "C", "D"}},
        {"switched on, never started", true, false, {"A", "B", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.world().clearScene();
        auto& a = add<PassNote>("A");
        add<OtherPassNote>("B");
        auto& target = add<PassNote>("C");
        add<OtherPassNote>("D");
        if (!c.targetStarted) target.object().setActive(false);
        frame();
        if (c.targetStarted && c.switchOn) target.object().setActive(false);
        a.target = Ref<SceneObject>(&target.object());
        a.switchOn = c.switchOn;
        a.atFrame = 1;
        const std::vector<std::string> seen = frame();
        std::vector<std::string> frames;
        for (const std::string& s : seen)
            if (s.find('.') == std::string::npos) frames.push_back(s);
        EXPECT_EQ(frames, c.expected);
    }
}

} // namespace
} // namespace host::testing
