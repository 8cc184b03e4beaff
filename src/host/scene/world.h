#pragma once

#include "host/loop/scheduler.h"
#include "host/loop/time.h"
#include "host/meta/class_registry.h"
#include "host/scene/component.h"
#include "host/scene/handle_table.h"
#include "host/scene/scene_object.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class AdService;
class AudioSystem;
class Input;
class Log;
class MainLoopQueue;
class PhysicsWorld;
class Platform;
class Preferences;
class SceneManager;
class SettingsTable;
class UiSystem;

/// The running scene host: the scene objects and templates, the frame loop and the services that
/// components reach through world(). One thread runs everything in it.
class World {
  public:
    World(Platform& platform, Preferences& prefs, AudioSystem& audio);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // Services.
    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] const Time& time() const { return time_; }
    [[nodiscard]] Scheduler& scheduler() { return scheduler_; }
    [[nodiscard]] Log& log() const;
    [[nodiscard]] Platform& platform() const { return platform_; }
    [[nodiscard]] Preferences& prefs() const { return prefs_; }
    [[nodiscard]] AudioSystem& audio() const { return audio_; }
    [[nodiscard]] Input& input() const { return *input_; }
    [[nodiscard]] UiSystem& ui() const { return *ui_; }
    [[nodiscard]] SceneManager& scenes() const { return *scenes_; }
    /// The settings records the current scene declared, by name.
    [[nodiscard]] SettingsTable& settings() const { return *settings_; }
    [[nodiscard]] MainLoopQueue& mainLoop() const { return *mainLoop_; }
    [[nodiscard]] PhysicsWorld& physics() const { return *physics_; }
    /// The advertising network and the game's ad settings.
    [[nodiscard]] AdService& ads() const { return *ads_; }
    void setPhysics(std::unique_ptr<PhysicsWorld> physics);
    [[nodiscard]] HandleTable& handles() { return handles_; }

    [[nodiscard]] int screenWidth() const;
    [[nodiscard]] int screenHeight() const;

    // Objects.
    /// A new, active root object in the live scene (or under `parent`).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// A deep copy of a template or a live object as a new root at a world pose. References inside the
    /// copied hierarchy point into the copy; others stay. If the copy is active, its onCreate and
    /// onActivate run before this returns.
    SceneObject& copy(const SceneObject& source, Vector3 position, Quaternion rotation,
                      SceneObject* parent = nullptr);
    SceneObject& copy(const SceneObject& source);
    /// Copies the object of `component` and returns the copy's matching component.
    template <class T> T& copy(const T& component, Vector3 position, Quaternion rotation) {
        return static_cast<T&>(copyComponentOwner(component, position, rotation));
    }
    void destroy(SceneObject& object);
    void destroy(Component& component);
    /// Destroys the object after `delay` seconds of game time (ignored once it is gone).
    void destroy(SceneObject& object, double delay);

    [[nodiscard]] const std::vector<SceneObject*>& roots() const { return roots_; }
    /// The live object at an absolute path ("/Canvas/Menu/Play", "NAME[k]" for the k-th sibling), or null.
    [[nodiscard]] SceneObject* find(std::string_view path) const;
    /// The object at `path` relative to `from` ("Child/Sub", ".." for the parent), or null.
    [[nodiscard]] SceneObject* findRelative(const SceneObject& from, std::string_view path) const;
    [[nodiscard]] SceneObject* findTemplate(std::string_view name) const;
    /// Resolves an absolute path among the given roots.
    [[nodiscard]] static SceneObject* findPath(const std::vector<SceneObject*>& roots, std::string_view path);
    [[nodiscard]] const std::vector<SceneObject*>& templates() const { return templateRoots_; }
    /// The first live object with that tag, or null.
    [[nodiscard]] SceneObject* findWithTag(std::string_view tag) const;
    /// Calls f on every live object, parents before children, in scene order.
    void forEachObject(const std::function<void(SceneObject&)>& f) const;

    /// Reports the application leaving or returning to the foreground; the components hear of it in the
    /// next frame's main-loop step, the advertising network at its next update (every report, even one
    /// that repeats the current state).
    void reportAppState(bool foreground);
    [[nodiscard]] bool inForeground() const { return foreground_; }

    // The frame.
    /// Runs one frame of `unscaledSeconds`.
    void runFrame(double unscaledSeconds);
    /// True while a frame runs (inside any handler).
    [[nodiscard]] bool inFrame() const { return inFrame_; }

    // Handlers, calls by name and their faults.
    /// Runs f as a handler of `component`: a missing reference or an error inside it is logged and ends f.
    template <class F> void runAs(Component& component, F&& f) {
        Component* saved = current_;
        current_ = &component;
        try {
            f();
        } catch (...) {
            reportError(component, std::current_exception());
        }
        current_ = saved;
    }
    /// Calls an operation as a binding or a deferred call would; a routine operation starts as a routine.
    void invoke(Component& component, const OperationInfo& op, const Args& args);
    void invoke(Component& component, const OperationInfo& op, const Arg& arg);
    void reportError(Component& component, const std::exception_ptr& error);

    // Used by SceneObject, Component and the scene loader.
    Component& addComponent(SceneObject& object, const ClassInfo& type);
    void setActive(SceneObject& object, bool active);
    void setEnabled(Component& component, bool enabled);
    void setParent(SceneObject& object, SceneObject* parent);
    /// A detached object that belongs to nothing yet (the loader and copies build hierarchies with it).
    SceneObject& createDetached(std::string name, SceneObject* parent, bool isTemplate = false);
    /// Puts a detached hierarchy into the live scene as a root (or under `parent`) and activates it.
    void attach(SceneObject& root, SceneObject* parent = nullptr);
    /// Puts detached roots into the live scene together: all are in place before any handler runs.
    void attachAll(const std::vector<SceneObject*>& roots);
    /// Makes a detached hierarchy a template: never live, only copied.
    void attachTemplate(SceneObject& root);
    /// Frees a detached hierarchy without running any handler (a refused scene file).
    void discardDetached(SceneObject& root);
    /// Destroys every live object that is not kept across loads, and every template, at once. Objects
    /// that handlers make while the scene goes (a copy left behind on deactivation) go with it.
    void clearScene();
    /// True while clearScene takes the scene down: deactivation handlers that leave something behind or
    /// restore other objects have nothing to do then.
    [[nodiscard]] bool clearingScene() const { return clearingScene_; }

  private:
    Component& copyComponentOwner(const Component& component, Vector3 position, Quaternion rotation);
    void link(SceneObject& root, SceneObject* parent);
    void refreshHierarchy(SceneObject& object);
    void refreshComponent(Component& component);
    void markDestroyed(SceneObject& object);
    void flushDestroyed();
    void runDestroyHandler(Component& component);
    void runStarts();
    void runPhysicsSteps();
    void runFrames();
    void rebuildFrameLists();
    void addToFrameLists(Component& component);
    void freeObject(SceneObject& object);
    void reportMissing(Component& component, const void* ref, const char* kind);
    void runTimedDestroys();

    struct TimedDestroy {
        double deadline;
        Ref<SceneObject> target;
    };

    Platform& platform_;
    Preferences& prefs_;
    AudioSystem& audio_;
    HandleTable handles_;
    Time time_;
    Scheduler scheduler_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<SettingsTable> settings_;
    std::unique_ptr<MainLoopQueue> mainLoop_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AdService> ads_;

    std::vector<std::unique_ptr<SceneObject>> objects_; // every object the world owns
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> templateRoots_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<std::pair<Component*, HandleId>> startQueue_;
    std::vector<Component*> frameList_, physicsList_;
    std::vector<TimedDestroy> timedDestroys_;
    bool frameOrderDirty_ = false;
    bool foreground_ = true;
    bool inFrame_ = false;
    bool clearingScene_ = false;
    Component* current_ = nullptr;
};

template <class T> T& SceneObject::addComponent() {
    return static_cast<T&>(world_->addComponent(*this, classOf<T>()));
}

} // namespace host
