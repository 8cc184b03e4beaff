// Scene loads by name and build index at the end of the frame, objects kept across loads, refused files.

#include "host_fixture.h"

#include "host/data/scene_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace host::testing {
namespace {

using Trace = std::vector<std::string>;

/// Asks for a scene load in its first frame: by name, or else by build index; `now` asks for it at once.
class LoadRequester : public Component {
  public:
    std::string scene;
    // Any negative value means no index. A scene name, when given, wins over it.
    int index = -1;
    bool now = false;
    // Limits the component to one request. After a refused load its scene stays and it gets
    // further frames; without this flag it would ask again and log a second line, which
    // SceneRefusal checks against.
    bool done = false;

    void onFrame() override {
        if (done || (scene.empty() && index < 0)) return;
        done = true;
        std::string error;
        // Called from inside a frame, loadNow still returns true, but the swap waits for the
        // frame's end, as the AtOnceFromInsideAFrame case shows.
        if (now)
            EXPECT_TRUE(world().scenes().loadNow(scene, error)) << error;
        else if (!scene.empty())
            world().scenes().load(scene);
        else
            world().scenes().load(index);
    }
    static void describe(ClassBuilder& c) {
        c.field<&LoadRequester::scene>("scene");
        c.field<&LoadRequester::index>("index");
    }
};
HOST_COMPONENT(LoadRequester)

class Anchor : public Component {
  public:
    Ref<SceneObject> to;
    static void describe(ClassBuilder& c) { c.field<&Anchor::to>("to"); }
};
HOST_COMPONENT(Anchor)

/// Leaves a copy of its own object's child behind whenever it is switched off, unless the scene is going.
class LeaveBehind : public Component {
  public:
    bool evenWhenClearing = false;
    void onDeactivate() override {
        // While the scene is being cleared, its objects are deactivated too, so this handler runs
        // then as well. The flag lets a test make the copy even at that point.
        if (world().clearingScene() && !evenWhenClearing) return;
        // Needs at least one child. The copy lands among the roots under the child's name, so a
        // copied Ember is found at /Ember.
        world().copy(transform().child(0));
    }
    static void describe(ClassBuilder& c) { c.field<&LeaveBehind::evenWhenClearing>("evenWhenClearing"); }
};
HOST_COMPONENT(LeaveBehind)

class SceneManagerTest : public HostFixture {
  protected:
    void SetUp() override {
        // The position in this list is the build index: First is 0, Second 1, Broken 2 and Third
        // 3.
        write("build.json", R"({"scenes": ["First", "Second", "Broken", "Third"]})");
        // Requester comes first, so it asks for the load before the other objects have had their
        // frame; the traces then show whether those handlers still run.
        write("First.scene.json", R"({"name": "First", "objects": [
          {"name": "Requester", "components": [{"type": "LoadRequester"}]},
          {"name": "Stay", "components": [{"type": "Tracer"}],
           "children": [{"name": "Part", "components": [{"type": "Tracer"}]}]},
          {"name": "Temp", "components": [{"type": "Tracer"}]}]})");
        write("Second.scene.json", R"({"name": "Second", "objects": [
          {"name": "Other", "components": [{"type": "Tracer"}]}]})");
        write("Broken.scene.json", R"({"name": "Broken", "objects": [
          {"name": "Other", "components": [{"type": "Nope"}]}]})");
        // Refers to an object that this file does not contain, so it can load only if Stay has
        // been kept from the scene before.
        write("Third.scene.json", R"({"name": "Third", "objects": [
          {"name": "Other", "components": [{"type": "Tracer"}, {"type": "Anchor", "to": {"ref": "/Stay/Part"}}]}]})");

        std::string error;
        ASSERT_TRUE(world.scenes().setDataFolder(data(), error)) << error;
        ASSERT_TRUE(world.scenes().loadNow("First", error)) << error;
        // Registered after First has loaded, so `loads` records only what a test itself brings
        // about.
        world.scenes().onLoaded(
            [this](const std::string& name, int index) { loads.emplace_back(name, index); });
        // Points into the scene First and is valid only until that scene is replaced, so tests set
        // its fields before they run a frame.
        requester = &component<LoadRequester>("/Requester");
        journal().clear();
    }

    [[nodiscard]] std::filesystem::path data() const { return temp.path() / "data"; }
    // Opening the stream empties an existing file, so a test can write build.json again with other
    // contents. The stream is a temporary, closed at the end of the statement, so the text is on
    // disk when the loader reads it.
    void write(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(data() / "scenes");
        std::ofstream(data() / "scenes" / name) << text;
    }

    LoadRequester* requester = nullptr;
    std::vector<std::pair<std::string, int>> loads;
};

struct RequestCase {
    const char* name;
    const char* scene;
    int index;
    bool now = false;
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class SceneRequest : public SceneManagerTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(SceneRequest, LoadsAtTheEndOfTheFrameAfterEveryFrameHandlerRan) {
    requester->scene = GetParam().scene;
    requester->index = GetParam().index;
    requester->now = GetParam().now;
    runFrames(1);
    // The starts and frames all come before the teardown. That goes root by root: Stay and its
    // child are deactivated, then destroyed, and only then Temp. Other is created afterwards and
    // has no start yet, since that belongs to its first frame.
    EXPECT_EQ(seen(),
              (Trace{"Stay.start", "Part.start", "Temp.start", "Stay.frame", "Part.frame", "Temp.frame",
                     "Stay.deactivate", "Part.deactivate", "Stay.destroy", "Part.destroy", "Temp.deactivate",
                     "Temp.destroy", "Other.create", "Other.activate"}));
    EXPECT_EQ(world.scenes().activeName(), "Second");
    EXPECT_EQ(world.scenes().activeBuildIndex(), 1);
    EXPECT_EQ(loads, (std::vector<std::pair<std::string, int>>{{"Second", 1}}));
    ASSERT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.roots()[0]->name(), "Other");
    EXPECT_EQ(logLines(), Trace{});
}

INSTANTIATE_TEST_SUITE_P(Manager, SceneRequest,
                         ::testing::Values(RequestCase{"ByName", "Second", -1},
                                           RequestCase{"ByBuildIndex", "", 1},
                                           // Replacing the scene under the running handler would free it.
                                           RequestCase{"AtOnceFromInsideAFrame", "Second", -1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneManagerTest, ObjectsKeptAcrossLoadsSurviveAndTheNewSceneMayReferToThem) {
    SceneObject& stay = object("/Stay");
    // Keeping an object keeps its children too: in the trace below neither Stay nor Part is
    // deactivated or destroyed.
    stay.keepAcrossLoads();
    requester->scene = "Third";
    runFrames(1);
    EXPECT_EQ(seen(),
              (Trace{"Stay.start", "Part.start", "Temp.start", "Stay.frame", "Part.frame", "Temp.frame",
                     "Temp.deactivate", "Temp.destroy", "Other.create", "Other.activate"}));
    EXPECT_EQ(world.find("/Stay"), &stay);
    EXPECT_EQ(component<Anchor>("/Other").to.get(), &object("/Stay/Part"));
    runFrames(1);
    // One frame before the load and one after it, counted by the same component.
    EXPECT_EQ(component<Tracer>("/Stay/Part").frames, 2);
}

TEST_F(SceneManagerTest, AKeptObjectKeepsItsDelayedDestructionAcrossALoad) {
    object("/Stay").keepAcrossLoads();
    world.destroy(object("/Stay"), 0.5);
    requester->scene = "Second";
    // The swap comes at the end of the first frame. Half a second lasts 30 frames here, so the
    // object must stand after 29 and be gone after one more; a delay restarted by the load would
    // run longer.
    runFrames(29);
    EXPECT_NE(world.find("/Stay"), nullptr);
    runFrames(1);
    EXPECT_EQ(world.find("/Stay"), nullptr);
}

TEST_F(SceneManagerTest, WhatHandlersLeaveBehindWhileTheSceneGoesGoesWithIt) {
    for (const bool evenWhenClearing : {false, true}) {
        SCOPED_TRACE(evenWhenClearing ? "copies made during the teardown" : "handler skips the teardown");
        // Looked up anew in each pass, because the loads at the end of the loop replace the
        // object.
        SceneObject& temp = object("/Temp");
        // Ember must exist before the handler first runs, which copies child 0; Temp has no other
        // children.
        world.createObject("Ember", &temp);
        auto& leave = temp.addComponent<LeaveBehind>();
        leave.evenWhenClearing = evenWhenClearing;
        temp.setActive(false);
        ASSERT_NE(world.find("/Ember"), nullptr) << "an ordinary deactivation leaves the copy";
        // Switched on again so that the teardown has an active object to deactivate and the
        // handler runs a second time.
        temp.setActive(true);
        EXPECT_FALSE(world.clearingScene());
        std::string error;
        ASSERT_TRUE(world.scenes().loadNow("Second", error)) << error;
        EXPECT_FALSE(world.clearingScene());
        // Neither the copy from the ordinary deactivation nor one made during the teardown may
        // outlive the load, so Other is the only root in both passes.
        ASSERT_EQ(world.roots().size(), 1u);
        EXPECT_EQ(world.roots()[0]->name(), "Other");
        ASSERT_TRUE(world.scenes().loadNow("First", error)) << error;
    }
}

TEST_F(SceneManagerTest, TheBuildListIsAnObjectWithItsScenesOrTheListItself) {
    const struct {
        const char* text;
        bool accepted;
        const char* error;
    } cases[] = {
        {R"({"scenes": ["Second", "First"]})", true, ""},
        {R"(["Second", "First"])", true, ""},
        {R"(["Second", 3])", false, ": $[1]: expected a scene name"},
        {R"({"scenes": "Second"})", false, ": $.scenes: expected an array of scene names"},
        {R"({"list": ["Second"]})", false, ": $.scenes: expected an array of scene names"},
    };
    for (const auto& c : cases) {
        write("build.json", c.text);
        std::string error;
        EXPECT_EQ(world.scenes().setDataFolder(data(), error), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(world.scenes().buildList(), (std::vector<std::string>{"Second", "First"})) << c.text;
            // First was at index 0 in the list from SetUp, so 1 shows that the new list has
            // replaced it.
            EXPECT_EQ(world.scenes().buildIndexOf("First"), 1) << c.text;
        } else {
            // Searches for the tail only, as the message may begin with the path of the file.
            EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
        }
    }
}

struct RefusalCase {
    const char* name;
    const char* scene;
    int index;
    const char* line; // DATA stands for the data folder
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class SceneRefusal : public SceneManagerTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SceneRefusal, LeavesTheOldSceneStandingWithOneLogLine) {
    const std::vector<SceneObject*> roots = world.roots();
    requester->scene = GetParam().scene;
    requester->index = GetParam().index;
    runFrames(1);
    std::string line = GetParam().line;
    // The data folder is known only at run time, so its path is put in here. The build index case
    // has no DATA and stays as written.
    if (std::size_t at = line.find("DATA"); at != std::string::npos) line.replace(at, 4, data().string());
    EXPECT_EQ(logLines(), Trace{line});
    EXPECT_EQ(world.roots(), roots);
    EXPECT_EQ(world.scenes().activeName(), "First");
    EXPECT_TRUE(loads.empty());
    // The frame ran to its end, and no deactivation or destruction follows: the old scene is not
    // taken down before the new one is known to be good.
    EXPECT_EQ(seen(),
              (Trace{"Stay.start", "Part.start", "Temp.start", "Stay.frame", "Part.frame", "Temp.frame"}));
    runFrames(1);
    // The old scene goes on running after the refusal, and the second frame adds no further log
    // line.
    EXPECT_EQ(component<Tracer>("/Temp").frames, 2);
    EXPECT_EQ(logLines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Manager, SceneRefusal,
    ::testing::Values(
        RefusalCase{"RefusedFile", "Broken", -1,
                    "scene load failed: DATA/scenes/Broken.scene.json: "
                    "$.objects[0].components[0].type: unknown type \"Nope\""},
        RefusalCase{"NoSuchFile", "Missing", -1,
                    "scene load failed: no scene \"Missing\" (DATA/scenes/Missing.scene.json)"},
        RefusalCase{"ReferenceToAnObjectNotKept", "Third", -1,
                    "scene load failed: DATA/scenes/Third.scene.json: "
                    "$.objects[0].components[1].to.ref: the reference \"/Stay/Part\" resolves to "
                    "nothing"},
        RefusalCase{"NoSuchBuildIndex", "", 9, "no scene with build index 9 (the build list has 4)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host::testing
