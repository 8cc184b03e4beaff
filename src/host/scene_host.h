#pragma once

#include <memory>

namespace host {

class AdService;
class AudioSystem;
class PhysicsWorld;
struct Platform;
class Preferences;
class SceneManager;
class UiSystem;
class World;

/// The scene host put together: a World and the systems it drives, which this owns: the widget events
/// (UiSystem), the advertising network (AdService), the scene manager and the simulation (the Bullet
/// backend). The executables, the tests and
/// the benchmarks build their world through it.
class SceneHost {
  public:
    SceneHost(Platform& platform, Preferences& prefs, AudioSystem& audio);
    SceneHost(const SceneHost&) = delete;
    SceneHost& operator=(const SceneHost&) = delete;
    ~SceneHost();

    /// The world itself (host/scene/world.h), held apart so that including this does not include it.
    [[nodiscard]] World& world() { return *world_; }
    [[nodiscard]] const World& world() const { return *world_; }
    /// Replaces the simulation (a benchmark wraps it to time its steps); world gravity carries over.
    /// Before any body or collider exists.
    void setPhysics(std::unique_ptr<PhysicsWorld> physics);

  private:
    void attachSystems();

    // The world outlives its systems, which keep a reference to it; its objects go before them.
    std::unique_ptr<World> world_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AdService> ads_;
};

} // namespace host
