// Fuzzes the scene loader with any bytes as a scene file: every registered component type of the game is
// there, so fields of every kind are read. A file that loads is played for a few frames; a refused file
// must be refused with one error line naming the file, and leave the world as it was.

#include "fuzz_support.h"

#include "in_process_host.h"

#include "host/data/scene_loader.h"
#include "host/scene/world.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // One host for the whole run: making a world (its physics above all) costs six times a typical input.
    // Each input starts from a cleared scene; only what a scene keeps across loads carries over, as it
    // would in the game.
    static test_support::InProcessHost host([](app::AppHost& app) {
        app.platform().webPages.setLauncher([](const std::string&) { return true; }); // opens nothing
    });
    host::World& world = host.world();
    world.clearScene();
    const std::size_t before = world.objectCount();

    host::SceneLoader loader(world);
    std::string error;
    if (!loader.loadText(text, "fuzz.scene.json", error, [&world] { world.clearScene(); })) {
        fuzz::require(error.rfind("fuzz.scene.json: ", 0) == 0, "the error names the file:", error);
        fuzz::require(error.find('\n') == std::string::npos, "the error is one line:", error);
        fuzz::require(world.objectCount() == before, "a refused file leaves nothing behind");
        return 0;
    }
    for (int frame = 0; frame < 3; ++frame)
        world.runFrame(0.02); // a physics step each
    return 0;
}
