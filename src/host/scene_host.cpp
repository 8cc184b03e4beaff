#include "host/scene_host.h"

#include "host/data/scene_manager.h"
#include "host/physics/physics_world.h"
#include "host/ui/ui_system.h"

namespace host {

SceneHost::SceneHost(Platform& platform, Preferences& prefs, AudioSystem& audio)
    : world_(platform, prefs, audio), ui_(std::make_unique<UiSystem>(world_)),
      scenes_(std::make_unique<SceneManager>(world_)), physics_(makeDefaultPhysics(world_)) {
    // The frame's order: widget events first; the simulation at each fixed step; a requested scene load
    // at the end.
    world_.attachSystems(
        {ui_.get(), scenes_.get(), physics_.get(), {ui_.get(), physics_.get(), scenes_.get()}});
}

SceneHost::~SceneHost() {
    // Components leave the simulation as they go, so the objects go while the systems are still here.
    world_.freeAllObjects();
}

} // namespace host
