// Using an empty reference: one log line naming class, field and object; only that handler ends.

#include "host_fixture.h"

#include "host/scene/world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace host::testing {
namespace {

using Lines = std::vector<std::string>;

// Brackets each use of a reference with two notes, so a journal holding the first without the
// second shows that the handler ended at that use.
class Needy : public Component {
  public:
    // Left empty it matches no branch of onFrame, which then notes "before" and "after" and reads
    // nothing; SetUp and the routine test rely on that.
    std::string use; // which reference onFrame reads
    // The scene never sets this one, so it is empty from the start, while `tracer` and the second
    // of `targets` become empty only when Gone is destroyed.
    Ref<SceneObject> target;
    Ref<Tracer> tracer;
    std::vector<Ref<SceneObject>> targets;

    void onFrame() override {
        note("before");
        if (use == "target")
            (void)target->name();
        else if (use == "tracer")
            (void)tracer->label;
        else if (use == "targets")
            for (const Ref<SceneObject>& t : targets)
                (void)t->name();
        // For "targets" the loop gets past Kept at index 0 and ends the handler at Gone, hence the
        // [1] in the expected line.
        note("after");
    }
    Routine UseLater() {
        co_await wait(0.1);
        note("routine before");
        (void)target->name();
        note("routine after");
    }
    void UseNow() {
        note("call before");
        (void)tracer->label;
        note("call after");
    }

    static void describe(ClassBuilder& c) {
        c.field<&Needy::use>("use");
        c.field<&Needy::target>("target");
        c.field<&Needy::tracer>("tracer");
        c.field<&Needy::targets>("targets");
        c.routine<&Needy::UseLater>("UseLater");
        c.operation<&Needy::UseNow>("UseNow");
    }
};
HOST_COMPONENT(Needy)

// Holder's Needy comes first, then a Tracer on Holder and one on a later object: both must still run.
constexpr const char* kScene = R"({"name": "S", "objects": [
  {"name": "Holder", "components": [
     {"type": "Needy", "tracer": {"ref": "/Gone", "component": "Tracer"},
      "targets": [{"ref": "/Kept"}, {"ref": "/Gone"}]},
     {"type": "Tracer", "label": "Same"}]},
  {"name": "Kept"},
  {"name": "Gone", "components": [{"type": "Tracer"}]},
  {"name": "Later", "components": [{"type": "Tracer"}]}]})";

struct MissingCase {
    const char* use;
    const char* line;
    friend void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.use; }
};

class MissingReferenceTest : public HostFixture, public ::testing::WithParamInterface<MissingCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(load(kScene));
        runFrames(1);
        world.destroy(object("/Gone"));
        runFrames(1); // Gone's handlers run; nothing of Needy uses a reference yet
        // Destroying an object that references still point to must log nothing by itself; only a
        // use does.
        ASSERT_EQ(logLines(), Lines{});
        // Drops the notes of the two setup frames. The Tracers have written their single "frame"
        // line by then, so later frames add only Needy's notes.
        journal().clear();
    }
};

TEST_P(MissingReferenceTest, UsingAnEmptyReferenceLogsItAndEndsOnlyThatHandler) {
    Needy& needy = component<Needy>("/Holder");
    needy.use = GetParam().use;
    runFrames(1);
    EXPECT_EQ(logLines(), Lines{GetParam().line});
    EXPECT_EQ(seen(), Lines{"before"});
    // Two frames in SetUp and one here make 3, so the Tracer after Needy on the same object still
    // ran in the failing frame.
    EXPECT_EQ(component<Tracer>("/Holder").frames, 3);
    EXPECT_EQ(component<Tracer>("/Later").frames, 3);
    runFrames(1);
    // The second, identical line shows that Needy stays active and that a repeated fault is logged
    // again.
    EXPECT_EQ(logLines(), (Lines{GetParam().line, GetParam().line})) << "the game goes on";
}

INSTANTIATE_TEST_SUITE_P(
    Missing, MissingReferenceTest,
    ::testing::Values(MissingCase{"target", "missing reference: Needy.target on 'Holder'"},
                      MissingCase{"tracer", "missing reference: Needy.tracer on 'Holder'"},
                      MissingCase{"targets", "missing reference: Needy.targets[1] on 'Holder'"}),
    [](const auto& info) { return std::string(info.param.use); });

// Runs without a parameter, so GetParam() must not be called here.
TEST_F(MissingReferenceTest, InARoutineOrADeferredCallItEndsThatRoutineOrCall) {
    Needy& needy = component<Needy>("/Holder");
    EXPECT_TRUE(needy.startRoutine("UseLater"));
    needy.callLater<&Needy::UseNow>(0.1);
    runFrames(6);
    // Six frames of 1/60 s reach 0.1 s, so both waits fall due in the sixth, after that frame's
    // onFrame: the routine first, then the deferred call.
    EXPECT_EQ(seen(), (Lines{"before", "after", "before", "after", "before", "after", "before", "after",
                             "before", "after", "before", "after", "routine before", "call before"}));
    EXPECT_EQ(logLines(), (Lines{"missing reference: Needy.target on 'Holder'",
                                 "missing reference: Needy.tracer on 'Holder'"}));
    // A routine ended by a missing reference must not stay behind in the scheduler.
    EXPECT_EQ(host.world().scheduler().liveRoutines(), 0u);
}

} // namespace
} // namespace host::testing
