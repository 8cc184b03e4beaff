// One frame of the attack scene with the laser armed (its follow casts one ray a frame) and 1,000 guided
// projectiles in flight, timed through World::runFrame. The scene is the attack scenario's.

#include "app/app_host.h"
#include "attacks/mouse_position.h"
#include "game_flow/game_manager.h"
#include "host/audio/recording_backend.h"
#include "host/input/input.h"
#include "host/scene/world.h"
#include "projectiles/obj_lerp.h"
#include "temp_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr double kFrame = 1.0 / 60;

class AttackScene {
  public:
    AttackScene() : host_(audio_, folder_.path() / "prefs.json") {
        std::string error;
        if (!host_.openData(std::filesystem::path(SANDBOX_SOURCE_DIR) / "tests/scenarios/attacks/data",
                            error) ||
            !host_.loadFirstScene("Gameplay", error))
            throw std::runtime_error(error);
        world().runFrame(kFrame);
        world().find("/GameManager")->findComponent<GameManager>()->Category3Attack4();
        world().input().movePointer({300, 200});
    }

    host::World& world() { return host_.world(); }

    /// Copies of the rocket template (a body with a trigger sphere), spread over a grid in the air, each
    /// flying to its own point above the scene (clear of every collider, so nothing but flight is timed).
    void launch(int count, bool withBodies) {
        const auto& rocket = *world().findTemplate("Rocket")->findComponent<ObjLerp>();
        auto* targeting = world().find("/Targeting")->findComponent<MousePosition>();
        for (int i = 0; i < count; ++i) {
            const float x = float(i % 40) * 2 - 40, z = float(i / 40) * 2 - 25;
            ObjLerp* shot = nullptr;
            if (withBodies) {
                shot = &world().copy(rocket, {x, 30, z - 20}, {});
            } else {
                host::SceneObject& o = world().createObject("Shot");
                o.transform().setPosition({x, 30, z - 20});
                shot = &o.addComponent<ObjLerp>();
                shot->MousePosition = host::Ref<MousePosition>(targeting);
                shot->hasRbCall = true;
            }
            shot->object().setActive(true);
            shot->SetDestinationToExactPointPositionOnly({x * 0.5f + 3, 8, z * 0.5f + 7}, nullptr);
        }
        // Start the flights: the first frame of each turns on slow motion.
        world().runFrame(kFrame);
    }

  private:
    bench::TempFolder folder_; // the preferences file's, made before and removed after the host
    host::RecordingAudioBackend audio_;
    app::AppHost host_;
};

void runFrames(benchmark::State& state, bool withBodies) {
    AttackScene scene;
    scene.launch(static_cast<int>(state.range(0)), withBodies);
    for (auto _ : state)
        scene.world().runFrame(kFrame);
    state.SetItemsProcessed(state.iterations());
}

// The projectiles as the scene data makes them: each a rigid body with a trigger sphere, moved by its
// transform every frame, so the simulation follows 1,000 teleported bodies.
void BM_LaserFrameWithGuidedShots(benchmark::State& state) {
    runFrames(state, true);
}
BENCHMARK(BM_LaserFrameWithGuidedShots)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same frame with bare ObjLerp components: the game's own per-frame work without the simulation.
void BM_LaserFrameWithBareGuidedShots(benchmark::State& state) {
    runFrames(state, false);
}
BENCHMARK(BM_LaserFrameWithBareGuidedShots)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
