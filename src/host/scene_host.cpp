#include "host/scene_host.h"

#include "host/ads/ad_service.h"
#include "host/data/scene_manager.h"
#include "host/physics/physics_world.h"
#include "host/render/fade_out.h"
#include "host/scene/world.h"
#include "host/ui/ui_system.h"

#include <initializer_list>

namespace host {

SceneHost::SceneHost(Platform& platform, Preferences& prefs, AudioSystem& audio)
    : world_(std::make_unique<World>(platform, prefs, audio)), ui_(std::make_unique<UiSystem>(*world_)),
      scenes_(std::make_unique<SceneManager>(*world_)), physics_(makeDefaultPhysics(*world_)),
      ads_(std::make_unique<AdService>(*world_)) {
    attachSystems();
}

void SceneHost::setPhysics(std::unique_ptr<PhysicsWorld> physics) {
    physics->setGravity(physics_->gravity());
    physics_ = std::move(physics);
    attachSystems();
}

namespace {
constexpr float kDebrisFadeSeconds = 0.75f; // how long debris past the budget takes to fade out
} // namespace

void SceneHost::attachSystems() {
    if (physics_)
        physics_->setRecycler([](SceneObject& piece) { FadeOut::start(piece, kDebrisFadeSeconds); });
    // The frame's order: widget events, then the advertising network's news; the simulation at each fixed
    // step; a requested scene load at the end.
    World::Systems systems;
    systems.ui = ui_.get();
    systems.scenes = scenes_.get();
    systems.physics = physics_.get();
    systems.ads = ads_.get();
    for (FrameSystem* system :
         std::initializer_list<FrameSystem*>{ui_.get(), ads_.get(), physics_.get(), scenes_.get()})
        if (system) systems.frame.push_back(system);
    world_->attachSystems(std::move(systems));
}

SceneHost::~SceneHost() {
    // The advertising network's worker stops first, so that nothing it holds can reach the world. Then the
    // objects go while the other systems are still here: components leave the simulation as they go.
    ads_.reset();
    attachSystems();
    world_->freeAllObjects();
}

} // namespace host
