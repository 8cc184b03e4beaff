/*
 * Gives host tests their world to drive by hand: construction empties the shared journal, each
 * scene load goes through a fresh SceneLoader, and a refused load comes back as the loader's own
 * error text.
 */
#include "host_fixture.h"

#include "host/data/scene_loader.h"
#include "host/scene/world.h"

namespace host::testing {

// `host` is declared before `world` in the class, so it is already built when this reference
// binds.
HostFixture::HostFixture() : world(host.world()) {
    journal().clear();
}

void HostFixture::runFrames(int n, double seconds) {
    for (int i = 0; i < n; ++i)
        host.world().runFrame(seconds);
}

::testing::AssertionResult HostFixture::load(std::string_view json) {
    SceneLoader loader(host.world());
    std::string error;
    if (loader.loadText(json, kSceneFile, error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
}

std::string HostFixture::loadError(std::string_view json) {
    SceneLoader loader(host.world());
    std::string error;
    if (loader.loadText(json, kSceneFile, error)) return "";
    return error;
}

HOST_COMPONENT(Tracer)

void Tracer::describe(ClassBuilder& c) {
    c.field<&Tracer::label>("label");
    c.privateField<&Tracer::frames>("frames");
}

} // namespace host::testing
