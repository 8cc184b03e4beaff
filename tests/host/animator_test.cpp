// Bindings that pass a scene object (or its transform), a vector or two arguments, and the animator's
// clips with timed events, which call operations the way bindings do.

#include "host_fixture.h"

#include "host/render/animator.h"
#include "host/ui/widgets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace host::testing {
namespace {

/// Writes what it is called with to the journal, with the game time of the call.
class Flyer : public Component {
  public:
    // Takes its object by reference, so it can't be called without one; a binding whose object is
    // gone has to stop before this point. Aim takes a pointer instead and accepts null.
    void FlyTo(Transform& t) { note(stamp() + "FlyTo " + t.object().name()); }
    void Aim(const Transform* t) { note(stamp() + "Aim " + (t ? t->object().name() : "nothing")); }
    // The argument's own transform is moved, not the Flyer's, so a test can check that both
    // arguments arrived and in the right places.
    void PlaceAt(Transform& t, Vector3 point) {
        t.setPosition(point);
        note(stamp() + "PlaceAt " + t.object().name());
    }
    void Nudge(Vector3 v) {
        note(stamp() + "Nudge " + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)));
    }
    void Mark() { note(stamp() + "Mark " + object().name()); }
    // Switches off the animator that is calling it, from inside one of that animator's events. It
    // relies on an Animator sitting on the same object.
    void Stop() {
        note(stamp() + "Stop");
        object().findComponent<Animator>()->setEnabled(false);
    }
    void Switch() {
        note(stamp() + "Switch");
        object().findComponent<Animator>()->Play("Second");
    }

    // Registers the operations by name; scenes and clips then call them as "Flyer.FlyTo" and so
    // on. The argument kinds that a scene must supply follow from the method signatures.
    static void describe(ClassBuilder& c) {
        c.operation<&Flyer::FlyTo>("FlyTo");
        c.operation<&Flyer::Aim>("Aim");
        c.operation<&Flyer::PlaceAt>("PlaceAt");
        c.operation<&Flyer::Nudge>("Nudge");
        c.operation<&Flyer::Mark>("Mark");
        c.operation<&Flyer::Stop>("Stop");
        c.operation<&Flyer::Switch>("Switch");
    }

  private:
    // Scaled game time rounded to two decimals, so expected lines show the rounded frame time: one
    // frame of 1/60 s reads 0.02, and at half speed 0.01.
    std::string stamp() const {
        char text[16];
        std::snprintf(text, sizeof text, "%.2f ", world().time().time());
        return text;
    }
};
HOST_COMPONENT(Flyer)

class AnimatorTest : public HostFixture {
  protected:
    // Invokes the button's bindings directly in their listed order, without any pointer input or
    // layout.
    void click(std::string_view path) {
        for (const Binding& b : component<Button>(path).onClick)
            b.invoke(world);
    }
};

// Covers the argument kinds in one click: an object, null, a vector, and an object with a vector.
// No frame has run yet, so the lines are stamped 0.00. The height of 5 afterwards shows that
// PlaceAt really moved the target.
TEST_F(AnimatorTest, BindingsPassObjectsVectorsAndTwoArguments) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "Plane", "components": [{"type": "Flyer"}]},
      {"name": "Target"},
      {"name": "Press", "components": [{"type": "Button", "onClick": [
        {"target": "/Plane", "call": "Flyer.FlyTo", "arg": {"ref": "/Target"}},
        {"target": "/Plane", "call": "Flyer.Aim", "arg": null},
        {"target": "/Plane", "call": "Flyer.Nudge", "arg": [3, -2, 0]},
        {"target": "/Plane", "call": "Flyer.PlaceAt", "args": [{"ref": "/Target"}, [4, 5, 6]]}]}]}]})"));
    click("/Press");
    EXPECT_EQ(seen(), (std::vector<std::string>{"0.00 FlyTo Target", "0.00 Aim nothing", "0.00 Nudge 3,-2",
                                                "0.00 PlaceAt Target"}));
    EXPECT_FLOAT_EQ(object("/Target").transform().position().y, 5);

    // The object of an argument goes away: the call ends with one line, the others still run.
    world.destroy(object("/Target"));
    // The frame lets the destroyed target go completely before the second click, and it is why the
    // next lines are stamped 0.02.
    runFrames(1);
    journal().clear();
    click("/Press");
    // Aim still runs because its argument was null from the beginning, which is a valid value;
    // FlyTo and PlaceAt had an object and lost it. Messages number arguments from 1, while the
    // load errors in the next test index "args" from 0.
    EXPECT_EQ(seen(), (std::vector<std::string>{"0.02 Aim nothing", "0.02 Nudge 3,-2"}));
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{
                  "missing reference: binding Flyer.FlyTo on 'Plane' has no object for argument 1",
                  "missing reference: binding Flyer.PlaceAt on 'Plane' has no object for argument 1"}));
}

TEST_F(AnimatorTest, BindingArgumentsAreCheckedWhenTheSceneLoads) {
    // Wraps one binding in a scene of two objects and returns the load error. The button is the
    // second object, which gives the objects[1] in the path that the expected messages share.
    const auto bindingError = [this](const std::string& binding) {
        return loadError(R"({"name": "S", "objects": [{"name": "Plane", "components": [{"type": "Flyer"}]},
          {"name": "B", "components": [{"type": "Button", "onClick": [)" +
                         binding + "]}]}]}");
    };
    const std::string at = "test.scene.json: $.objects[1].components[0].onClick[0]";
    EXPECT_EQ(bindingError(R"({"target": "/Plane", "call": "Flyer.FlyTo", "arg": 3})"),
              at + ".arg: expected a reference {\"ref\": PATH} or {\"template\": NAME}");
    // The path goes one step deeper than for a wrong type, down to .arg.ref: the argument has the
    // right form, but its target can't be found.
    EXPECT_EQ(bindingError(R"({"target": "/Plane", "call": "Flyer.FlyTo", "arg": {"ref": "/Nope"}})"),
              at + ".arg.ref: the reference \"/Nope\" resolves to nothing");
    EXPECT_EQ(bindingError(R"({"target": "/Plane", "call": "Flyer.Nudge", "arg": [1, 2]})"),
              at + ".arg: expected a vector [x, y, z]");
    // With "arg" given to an operation of two arguments, the error points at the binding as a
    // whole, since the wrong key was used. Once "args" is there, a wrong length is reported at
    // .args and a wrong kind at its own entry, such as .args[0].
    EXPECT_EQ(bindingError(R"({"target": "/Plane", "call": "Flyer.PlaceAt", "arg": {"ref": "/Plane"}})"),
              at + ": \"Flyer.PlaceAt\" takes two arguments: \"args\": [an object, a vector]");
    EXPECT_EQ(bindingError(R"({"target": "/Plane", "call": "Flyer.PlaceAt", "args": [{"ref": "/Plane"}]})"),
              at + ".args: expected an array of 2 arguments");
    EXPECT_EQ(
        bindingError(R"({"target": "/Plane", "call": "Flyer.PlaceAt", "args": [[1, 2, 3], [1, 2, 3]]})"),
        at + ".args[0]: expected a reference {\"ref\": PATH} or {\"template\": NAME}");
}

// The events are listed as 1, 0, 0.5 and must fire sorted by time. One has a target of its own and
// marks /Other; those without one act on the animator's object.
TEST_F(AnimatorTest, EventsFireAtTheirTimeInScaledGameTimeOnTheirOwnObject) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "Target"},
      {"name": "Plane", "components": [{"type": "Flyer"}, {"type": "Animator", "clips": [
        {"name": "Fly", "events": [
          {"time": 1, "call": "Flyer.FlyTo", "arg": {"ref": "/Target"}},
          {"time": 0, "call": "Flyer.Mark"},
          {"time": 0.5, "target": "/Other", "call": "Flyer.Mark"}]}]}]},
      {"name": "Other", "components": [{"type": "Flyer"}]}]})"));
    // Halves game time, so a frame advances it by 1/120 s. The second event is stamped 0.51
    // because it fires on frame 61: 61 / 120 = 0.508.
    world.time().setTimeScale(0.5f);
    runFrames(150); // 2.5 s of real time, 1.25 s of game time
    EXPECT_EQ(seen(), (std::vector<std::string>{"0.01 Mark Plane", "0.51 Mark Other", "1.01 FlyTo Target"}))
        << "events in time order, each once, at the first frame at or past its time";
    // The clip gives no length, and its end is the time of its last event, 1. Game time has gone
    // on to 1.25, but the clip time stays there.
    EXPECT_FLOAT_EQ(component<Animator>("/Plane").clipTime(), 1) << "a clip without a loop stays at its end";

    // Deactivating and activating again starts the clip over.
    journal().clear();
    object("/Plane").setActive(false);
    object("/Plane").setActive(true);
    // 70 frames are 0.58 s of game time, enough for the events at 0 and 0.5 but not for the one at
    // 1. The stamps go on from 1.25 because restarting the clip doesn't reset the world's clock.
    runFrames(70);
    EXPECT_EQ(seen(), (std::vector<std::string>{"1.26 Mark Plane", "1.76 Mark Other"}));
}

// At speed 2 a clip of length 1 lasts half a second, and its event at 0.5 comes a quarter of a
// second into each pass: 0.25, 0.75 and 1.25.
TEST_F(AnimatorTest, LoopingClipsRepeatTheirEventsAndEventsMayStopOrSwitchTheAnimator) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "Plane", "components": [{"type": "Flyer"}, {"type": "Animator", "speed": 2, "clips": [
        {"name": "First", "length": 1, "loop": true, "events": [{"time": 0.5, "call": "Flyer.Mark"}]},
        {"name": "Second", "length": 1, "events": [{"time": 0.25, "call": "Flyer.Stop"},
                                                   {"time": 0.3, "call": "Flyer.Mark"}]}]}]}]})"));
    runFrames(90); // 1.5 s at speed 2: three passes of the first clip
    EXPECT_EQ(seen(), (std::vector<std::string>{"0.25 Mark Plane", "0.75 Mark Plane", "1.25 Mark Plane"}));

    journal().clear();
    Animator& animator = component<Animator>("/Plane");
    // Replaces the looping clip at 1.5 s. The event at 0.25 is due 0.125 s later, between two
    // frames, and fires on the eighth frame at 1.63. It switches the animator off, so the Mark at
    // 0.3, which would be due one frame later, doesn't come in the rest of the 60 frames.
    animator.Play("Second");
    runFrames(60);
    EXPECT_EQ(seen(), std::vector<std::string>{"1.63 Stop"}) << "an event that switches it off ends the pass";
    EXPECT_FALSE(animator.enabled());

    // An unknown clip name is logged and otherwise ignored: the state still names the clip chosen
    // before.
    animator.Play("Nothing");
    EXPECT_EQ(logLines(), std::vector<std::string>{"Animator on 'Plane' has no clip \"Nothing\""});
    EXPECT_EQ(animator.state, "Second");
}

// Half a second without an event shows that the clip isn't running. Its time counts from Play:
// called at 0.5 s, with the event at 0.1, it marks at 0.60.
TEST_F(AnimatorTest, WithoutPlayOnActivateItWaitsForPlay) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [
      {"name": "Plane", "components": [{"type": "Flyer"}, {"type": "Animator", "playOnActivate": false,
        "clips": [{"name": "Fly", "events": [{"time": 0.1, "call": "Flyer.Mark"}]}]}]}]})"));
    runFrames(30);
    EXPECT_EQ(seen(), std::vector<std::string>{});
    component<Animator>("/Plane").Play("Fly");
    runFrames(10);
    EXPECT_EQ(seen(), std::vector<std::string>{"0.60 Mark Plane"});
}

// The template's event refers to its own child Goal. Copying must redirect that reference to the
// copy's child, and the bindings must call the copy's Flyer.
TEST_F(AnimatorTest, ACopyCallsIntoItselfAndTheDumpShowsTheClips) {
    ASSERT_TRUE(load(R"({"name": "S", "objects": [], "templates": [
      {"name": "Plane", "components": [{"type": "Flyer"}, {"type": "Animator", "clips": [
        {"name": "Fly", "events": [{"time": 0.11, "call": "Flyer.FlyTo", "arg": {"ref": "Goal"}}]}]}],
       "children": [{"name": "Goal"}]}]})"));
    SceneObject& copy = world.copy(*world.findTemplate("Plane"), {}, {});
    // Renames the child in the copy alone, so the journal tells the two apart: a reference still
    // aimed at the template would print Goal. The event at 0.11 falls between frames 6 (0.10) and
    // 7 (0.117), hence the stamp 0.12.
    copy.transform().child(0).setName("CopiedGoal");
    runFrames(10);
    EXPECT_EQ(seen(), std::vector<std::string>{"0.12 FlyTo CopiedGoal"});
    // Reads the clips through the class description. The argument is dumped as the object's
    // present path, which includes the new name, not as the text "Goal" written in the scene.
    const FieldInfo* clips = classOf<Animator>().findField("clips");
    const nlohmann::json dumped = clips->dump(clips->access(*copy.findComponent<Animator>()));
    EXPECT_EQ(dumped[0]["events"][0]["arg"], "/Plane/CopiedGoal");
    // Compares with 0.11f on purpose: the float widened to double is not equal to the double 0.11.
    EXPECT_EQ(dumped[0]["events"][0]["time"], 0.11f);
}

} // namespace
} // namespace host::testing
