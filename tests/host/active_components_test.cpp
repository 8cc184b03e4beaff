// The systems' lists of active components: kept as components activate, deactivate and go, in scene order
// on request.

#include "host_fixture.h"

#include "host/render/render_components.h"
#include "host/scene/scene_builder.h"
#include "host/scene/world.h"

#include <gtest/gtest.h>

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
