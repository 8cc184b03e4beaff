// Copies of templates and live objects: deep copies with references remapped into the copy.

#include "host_fixture.h"

#include "host/scene/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::testing {
namespace {

using Trace = std::vector<std::string>;

// Holds the kinds of reference a copy has to treat differently: to an object within the copied
// tree, to one outside it, to a component, and a list that mixes them. The plain number shows
// whether ordinary values come along.
class Linker : public Tracer {
  public:
    float speed = 0;
    Ref<SceneObject> inside;
    Ref<SceneObject> outside;
    Ref<Linker> peer;
    std::vector<Ref<SceneObject>> many;

    static void describe(ClassBuilder& c) {
        // This describe hides the base's static one of the same name, so the base's has to be
        // called explicitly. The names registered after it are the keys used in the scene data
        // below.
        Tracer::describe(c);
        c.field<&Linker::speed>("speed");
        c.field<&Linker::inside>("inside");
        c.field<&Linker::outside>("outside");
        c.field<&Linker::peer>("peer");
        c.field<&Linker::many>("many");
    }
};
HOST_COMPONENT(Linker)

// Rocket's references point into itself (Nose, its own Linker, itself) and out of it (/Target).
constexpr const char* kRocketScene = R"({"name": "S",
  "objects": [{"name": "Target"}],
  "templates": [
    {"name": "Rocket", "tag": "Hit", "position": [5, 5, 5], "components": [
       {"type": "Linker", "speed": 7, "inside": {"ref": "Nose"}, "outside": {"ref": "/Target"},
        "peer": {"ref": "Nose", "component": "Linker"},
        "many": [{"ref": "Nose"}, {"ref": "/Target"}, {"ref": "."}]}],
     "children": [
       {"name": "Nose", "position": [0, 0, 1], "components": [
          {"type": "Linker", "peer": {"ref": "..", "component": "Linker"}}]},
       {"name": "Fin", "active": false, "components": [{"type": "Linker"}]}]},
    {"name": "Dud", "active": false, "components": [{"type": "Linker"}]}]})";

class CopyTest : public HostFixture {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can use the template
    // pointer without checking it again.
    void SetUp() override {
        ASSERT_TRUE(load(kRocketScene));
        rocket = world.findTemplate("Rocket");
        ASSERT_NE(rocket, nullptr);
    }
    SceneObject* rocket = nullptr;
};

TEST_F(CopyTest, ReferencesInsideTheCopyPointIntoItAndOthersStay) {
    SceneObject& target = object("/Target");
    // The position passed in replaces the template's own (5, 5, 5).
    SceneObject& copy = world.copy(*rocket, {1, 2, 3}, Quaternion::identity());
    SceneObject& nose = copy.transform().child(0);
    auto& root = *copy.findComponent<Linker>();
    auto& noseLinker = *nose.findComponent<Linker>();

    // Live paths do not reach templates, so the copy gets the plain path although the template has
    // the same name.
    EXPECT_EQ(&copy, world.find("/Rocket"));
    EXPECT_EQ(copy.tag(), "Hit");
    EXPECT_EQ(root.speed, 7);
    EXPECT_EQ(root.inside.get(), &nose);
    EXPECT_EQ(root.outside.get(), &target);
    EXPECT_EQ(root.peer.get(), &noseLinker);
    ASSERT_EQ(root.many.size(), 3u);
    // The list keeps its length and order while its entries are remapped one by one: Nose and "."
    // become parts of the copy, and /Target stays the shared object.
    EXPECT_EQ(root.many[0].get(), &nose);
    EXPECT_EQ(root.many[1].get(), &target);
    EXPECT_EQ(root.many[2].get(), &copy);
    // The root refers down to Nose and Nose back up to the root. Whichever is copied first thus
    // holds a reference to something copied later, and both must still be remapped.
    EXPECT_EQ(noseLinker.peer.get(), &root);

    // The template keeps its own references.
    auto& original = *rocket->findComponent<Linker>();
    EXPECT_EQ(original.inside.get(), &rocket->transform().child(0));
    EXPECT_EQ(original.peer.get(), rocket->transform().child(0).findComponent<Linker>());

    const Vector3 p = copy.transform().position();
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 3);
    // Nose sits 1 along z from its parent, so with the root at z = 3 it lands at 4.
    EXPECT_FLOAT_EQ(nose.transform().position().z, 4);
}

TEST_F(CopyTest, ACopyOfALiveObjectCarriesItsCurrentValuesAndRemapsIntoItself) {
    SceneObject& first = world.copy(*rocket, {}, Quaternion::identity());
    // Changed only on the live object: a second copy taken from the template's data would show 7
    // instead.
    first.findComponent<Linker>()->speed = 42;
    SceneObject& second = world.copy(first);
    auto& linker = *second.findComponent<Linker>();
    EXPECT_EQ(linker.speed, 42);
    // The first copy's references already point into itself, so the second must swap them for its
    // own parts and not keep the first's.
    EXPECT_EQ(linker.inside.get(), &second.transform().child(0));
    EXPECT_EQ(linker.peer.get(), second.transform().child(0).findComponent<Linker>());
    // Objects of the same name are told apart by an index: the first answers to "/Rocket", the
    // second to "/Rocket[1]".
    EXPECT_EQ(&second, world.find("/Rocket[1]"));
}

TEST_F(CopyTest, AnActiveCopyIsCreatedAndActivatedInsideTheCallAndStartsBeforeItsFirstFrame) {
    // Two frames give the templates a chance to run handlers before the empty journal is checked.
    runFrames(2);
    ASSERT_EQ(seen(), Trace{}) << "templates get no handlers";

    SceneObject& copy = world.copy(*rocket, {}, Quaternion::identity());
    // No frame has run since the copy, so these calls were made inside it, the parent's before the
    // child's. Fin is missing because it is inactive.
    EXPECT_EQ(seen(), (Trace{"Rocket.create", "Rocket.activate", "Nose.create", "Nose.activate"}));
    // Cleared so that the next trace holds only the coming frame, in which both starts come before
    // either frame handler.
    journal().clear();
    runFrames(1);
    EXPECT_EQ(seen(), (Trace{"Rocket.start", "Nose.start", "Rocket.frame", "Nose.frame"}));
    EXPECT_FALSE(copy.transform().child(1).activeSelf()) << "an inactive part stays inactive";

    // The template is still untouched by handlers.
    EXPECT_EQ(rocket->findComponent<Linker>()->frames, 0);
    EXPECT_FALSE(rocket->findComponent<Linker>()->isActiveAndEnabled());
}

// Even create waits: an inactive copy gets no handler at all until it is switched on, and then
// goes through the full sequence.
TEST_F(CopyTest, AnInactiveTemplateGivesAnInactiveCopyThatWaitsForActivation) {
    SceneObject& copy = world.copy(*world.findTemplate("Dud"), {}, Quaternion::identity());
    runFrames(1);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_EQ(seen(), Trace{});
    copy.setActive(true);
    runFrames(1);
    EXPECT_EQ(seen(), (Trace{"Dud.create", "Dud.activate", "Dud.start", "Dud.frame"}));
}

// Passing a component of a child still copies the whole Rocket from its root. The position goes to
// that root, and the result is the counterpart of the component passed in, here Nose's Linker.
TEST_F(CopyTest, CopyingAComponentReturnsTheMatchingComponentOfTheCopy) {
    const Linker& templateNose = *rocket->transform().child(0).findComponent<Linker>();
    Linker& made = world.copy(templateNose, {0, 10, 0}, Quaternion::identity());
    EXPECT_FALSE(made.object().isTemplate());
    EXPECT_EQ(made.object().name(), "Nose");
    SceneObject* root = made.object().transform().parent();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, world.find("/Rocket"));
    EXPECT_FLOAT_EQ(root->transform().position().y, 10);
}

// A further copy is made at the end to show that the template's parts and references outlive a
// destroyed copy.
TEST_F(CopyTest, DestroyingACopyLeavesTheTemplate) {
    SceneObject& copy = world.copy(*rocket, {}, Quaternion::identity());
    world.destroy(copy);
    runFrames(1);
    EXPECT_EQ(world.find("/Rocket"), nullptr);
    ASSERT_EQ(world.findTemplate("Rocket"), rocket);
    EXPECT_EQ(rocket->transform().childCount(), 2u);
    SceneObject& again = world.copy(*rocket, {}, Quaternion::identity());
    EXPECT_EQ(again.findComponent<Linker>()->inside.get(), &again.transform().child(0));
}

// Copies its `source` every frame: pointed at its own object, every copy copies itself in turn.
class SelfCopier : public Component {
  public:
    // When the source is the copier's own object, the reference is remapped in each copy, so a
    // copy multiplies itself and not the original.
    Ref<SceneObject> source;
    void onFrame() override { world().copy(*source, {}, Quaternion::identity()); }
    static void describe(ClassBuilder& c) { c.field<&SelfCopier::source>("source"); }
};
HOST_COMPONENT(SelfCopier)

class ObjectBudgetTest : public HostFixture {};

// A copy adds two objects, Copier and Part. Doubling gives 32 pairs, or 64 objects, after five
// frames; the sixth would need 128, so the budget of 100 is met well within the twelve frames run
// here.
TEST_F(ObjectBudgetTest, ACopierThatCopiesItselfStopsAtTheBudgetWithOneLineAFrame) {
    ASSERT_TRUE(load(R"({"name": "S", "objectBudget": 100, "objects": [
        {"name": "Copier", "components": [{"type": "SelfCopier", "source": {"ref": "."}}],
         "children": [{"name": "Part"}]}]})"));
    EXPECT_EQ(host.world().objectBudget(), 100u);
    runFrames(12); // doubling: 4,096 copies by now without the budget
    EXPECT_LE(world.objectCount(), 100u);
    EXPECT_GE(world.objectCount(), 99u) << "copies go on up to the budget";
    const auto& lines = logLines();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_EQ(line, "object budget 100 reached: copies refused this frame, the first by SelfCopier on "
                        "'Copier'");
    // The budget is already used up here, so three more frames must add three lines, however many
    // copiers are refused in each. The count is saved first because the log keeps growing.
    const std::size_t perFrame = lines.size();
    runFrames(3);
    EXPECT_EQ(logLines().size(), perFrame + 3) << "one line a frame";

    // A scene without "objectBudget" has the default again.
    ASSERT_TRUE(load(R"({"name": "T", "objects": []})"));
    // The limit of 100 belongs to the previous scene and must not carry over into the next one
    // loaded.
    EXPECT_EQ(host.world().objectBudget(), World::kDefaultObjectBudget);
}

} // namespace
} // namespace host::testing
