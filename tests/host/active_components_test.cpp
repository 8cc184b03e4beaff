// The systems' lists of active components: kept as components activate, deactivate and go, in scene order
// on request, and filtered by a test in their own order.

#include "host_fixture.h"

#include "host/data/scene_loader.h"
#include "host/physics/rigid_body.h"
#include "host/render/render_components.h"
#include "host/scene/scene_builder.h"
#include "host/scene/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace host::testing {
namespace {

class ActiveComponentsTest : public HostFixture {
  protected:
    /// The names of the objects of the active lights, in scene order.
    std::vector<std::string> lights() {
        std::vector<std::string> names;
        for (Component* c : world.active<Light>().inSceneOrder())
            names.push_back(c->object().name());
        return names;
    }
    std::size_t renderers() { return world.active<Renderer>().all().size(); }
};

TEST_F(ActiveComponentsTest, FollowActivationDeactivationAndDestructionOfEveryKind) {
    SceneObject& a = world.createObject("A");
    a.addComponent<MeshRenderer>(); // a subclass counts for its base
    SceneObject& b = world.createObject("B");
    Renderer& disabled = b.addComponent<Renderer>();
    disabled.setEnabled(false);
    EXPECT_EQ(renderers(), 1u) << "a list made after its components were active finds them";

    disabled.setEnabled(true);
    EXPECT_EQ(renderers(), 2u);
    b.setActive(false);
    EXPECT_EQ(renderers(), 1u);
    // Off and on again before anyone looks: one entry, not two.
    b.setActive(true);
    b.setActive(false);
    b.setActive(true);
    EXPECT_EQ(renderers(), 2u);

    world.destroy(a); // gone at once for the systems, though freed only at the end of the frame
    EXPECT_EQ(renderers(), 1u);
    runFrames(1);
    world.destroy(disabled);
    EXPECT_EQ(renderers(), 0u);
    runFrames(1);

    // Copies of a template join when they go live; the template itself never does.
    SceneBuilder builder(host.world());
    SceneObject& prop = builder.createDetached("Prop", nullptr, true);
    prop.addComponent<Renderer>();
    builder.attachTemplate(prop);
    EXPECT_EQ(renderers(), 0u);
    world.copy(prop);
    world.copy(prop);
    EXPECT_EQ(renderers(), 2u);
}

TEST_F(ActiveComponentsTest, SceneOrderFollowsTheHierarchyAndReparenting) {
    SceneObject& first = world.createObject("First");
    SceneObject& second = world.createObject("Second");
    SceneObject& child = world.createObject("Child", &first);
    second.addComponent<Light>();
    child.addComponent<Light>();
    first.addComponent<Light>();
    EXPECT_EQ(lights(), (std::vector<std::string>{"First", "Child", "Second"}));

    child.transform().setParent(&second);
    EXPECT_EQ(lights(), (std::vector<std::string>{"First", "Second", "Child"}));
    SceneObject& late = world.createObject("Late");
    late.addComponent<Light>();
    first.setActive(false);
    EXPECT_EQ(lights(), (std::vector<std::string>{"Second", "Child", "Late"}));
    first.setActive(true);
    EXPECT_EQ(lights(), (std::vector<std::string>{"First", "Second", "Child", "Late"}));
}

// The filtered list is kept by catching up with what changed; it must be, at every visit, the whole list
// filtered: the same bodies in the same order, whatever happened between visits.
TEST_F(ActiveComponentsTest, AFilteredListIsTheWholeListFilteredThroughEveryChange) {
    std::mt19937 random(23);
    std::vector<SceneObject*> objects;
    const auto bodyOf = [](SceneObject* o) { return o->findComponent<RigidBody>(); };
    const auto make = [&] {
        SceneObject& o = world.createObject("Body" + std::to_string(objects.size()));
        o.addComponent<RigidBody>().setIsKinematic(random() % 2 == 0);
        objects.push_back(&o);
    };
    std::string error;
    const auto any = [&]() -> SceneObject* {
        return objects.empty() ? nullptr : objects[random() % objects.size()];
    };
    for (int i = 0; i < 6; ++i)
        make(); // the list is made after these were active
    ActiveComponents& bodies = world.active<RigidBody>();
    for (int step = 0; step < 600; ++step) {
        SceneObject* o = any();
        switch (random() % 7) {
        case 0:
        case 1:
            make();
            break;
        case 2:
            if (o) bodyOf(o)->setIsKinematic(!bodyOf(o)->isKinematic());
            break;
        case 3: // the same from data, as a session's `set` writes it
            if (o) {
                RigidBody& b = *bodyOf(o);
                ASSERT_TRUE(SceneLoader(host.world())
                                .setField(b, *b.classInfo().findField("isKinematic"),
                                          b.isKinematic() ? "false" : "true", error))
                    << error;
            }
            break;
        case 4:
            if (o) o->setActive(!o->activeSelf());
            break;
        case 5:
            if (o) {
                world.destroy(*o);
                objects.erase(std::find(objects.begin(), objects.end(), o));
            }
            break;
        case 6:
            runFrames(1);
            break;
        }
        if (random() % 3 != 0) continue; // several changes between some visits
        std::vector<Component*> expected;
        const auto all = bodies.all();
        std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                     [](const Component* c) { return RigidBody::dynamic(*c); });
        const auto filtered = bodies.where(RigidBody::dynamic);
        ASSERT_EQ(std::vector<Component*>(filtered.begin(), filtered.end()), expected) << "at step " << step;
    }
}

TEST_F(ActiveComponentsTest, TheMainCameraIsTheFirstActiveOneInSceneOrder) {
    SceneObject& rig = world.createObject("Rig");
    SceneObject& inner = world.createObject("Inner", &rig);
    Camera& late = world.createObject("Late").addComponent<Camera>();
    Camera& nested = inner.addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), &nested);
    inner.setActive(false);
    EXPECT_EQ(Camera::main(world), &late);
    world.destroy(late);
    EXPECT_EQ(Camera::main(world), nullptr);
}

} // namespace
} // namespace host::testing
