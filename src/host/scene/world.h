#pragma once

#include "host/loop/scheduler.h"
#include "host/loop/time.h"
#include "host/meta/class_info.h"
#include "host/meta/class_registry_fwd.h"
#include "host/scene/active_components.h"
#include "host/scene/component.h"
#include "host/scene/handle_table.h"
#include "host/scene/handler_list.h"
#include "host/scene/scene_object.h"

#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace host {

class AdService;
class AudioSystem;
class FrameSystem;
class Input;
class Log;
class MainLoopQueue;
class PhysicsWorld;
struct Platform;
class Preferences;
class SceneManager;
class SettingsTable;
class UiSystem;

/// Thrown by World::copy when the copy would take the world past its object budget. The host catches it
/// around every handler like a missing reference: the handler ends, and one log line a frame says so.
struct ObjectBudgetExceeded : std::exception {
    [[nodiscard]] const char* what() const noexcept override { return "object budget exceeded"; }
};

/// The running scene: the scene objects and templates, the frame loop and the services that components
/// reach through world(). One thread runs everything in it. The systems behind ui(), scenes() and
/// physics() belong to the scene host (src/host/scene_host.h), which attaches them; the scene loader's
/// internals are in SceneBuilder.
class World {
  public:
    World(Platform& platform, Preferences& prefs, AudioSystem& audio);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    /// The systems a scene host attaches, before the first frame (again when it replaces one).
    struct Systems {
        UiSystem* ui = nullptr;
        SceneManager* scenes = nullptr;
        PhysicsWorld* physics = nullptr;
        AdService* ads = nullptr;
        /// What the frame drives, in this order at each point (before the frame, each fixed step, after).
        std::vector<FrameSystem*> frame;
    };
    void attachSystems(Systems systems);
    /// Frees every object without running a handler (teardown, while the systems are still there).
    void freeAllObjects();

    // Services.
    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] const Time& time() const { return time_; }
    [[nodiscard]] Scheduler& scheduler() { return scheduler_; }
    [[nodiscard]] Log& log() const;
    [[nodiscard]] Platform& platform() const { return platform_; }
    [[nodiscard]] Preferences& prefs() const { return prefs_; }
    [[nodiscard]] AudioSystem& audio() const { return audio_; }
    [[nodiscard]] Input& input() const { return *input_; }
    [[nodiscard]] UiSystem& ui() const { return *system(systems_.ui, "UiSystem"); }
    [[nodiscard]] SceneManager& scenes() const { return *system(systems_.scenes, "SceneManager"); }
    /// The settings records the current scene declared, by name.
    [[nodiscard]] SettingsTable& settings() const { return *settings_; }
    [[nodiscard]] MainLoopQueue& mainLoop() const { return *mainLoop_; }
    [[nodiscard]] PhysicsWorld& physics() const { return *system(systems_.physics, "PhysicsWorld"); }
    /// The advertising network and the game's ad settings.
    [[nodiscard]] AdService& ads() const { return *system(systems_.ads, "AdService"); }
    [[nodiscard]] HandleTable& handles() { return handles_; }
    [[nodiscard]] const HandleTable& handles() const { return handles_; }

    [[nodiscard]] int screenWidth() const;
    [[nodiscard]] int screenHeight() const;

    // Objects.
    /// At most this many objects by default (live ones, templates, and those destroyed this frame).
    static constexpr std::size_t kDefaultObjectBudget = 50'000;
    /// A copy that would take the world past the budget is refused (ObjectBudgetExceeded); a scene file
    /// sets it with "objectBudget", and every load without one restores the default.
    void setObjectBudget(std::size_t budget) { objectBudget_ = budget; }
    [[nodiscard]] std::size_t objectBudget() const { return objectBudget_; }
    [[nodiscard]] std::size_t objectCount() const { return objects_.size(); }

    /// A new, active root object in the live scene (or under `parent`).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// A deep copy of a template or a live object as a new root at a world pose. References inside the
    /// copied hierarchy point into the copy; others stay. If the copy is active, its onCreate and
    /// onActivate run before this returns. Throws ObjectBudgetExceeded, copying nothing, when the copy
    /// would take the world past its object budget.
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
    /// The active components of T (and of its subclasses), kept up to date as they activate and deactivate,
    /// so that a system visits them instead of walking the scene.
    template <class T> [[nodiscard]] ActiveComponents& active() const { return active(classOf<T>()); }
    [[nodiscard]] ActiveComponents& active(const ClassInfo& type) const;
    /// Changes whenever objects are renumbered in scene order (lists sorted by it re-sort then).
    [[nodiscard]] std::uint64_t sceneOrderEpoch() const;

    /// The world's one registered component of class T (a manager others reach: the sound player, the
    /// advertising controller), or null: it reads as empty once that component is destroyed, and goes
    /// with the world, so nothing outlives the world that made it.
    template <class T> [[nodiscard]] T* singleton() const { return static_cast<T*>(singletonOf(typeid(T))); }
    /// Registers `component` as the world's T, in place of any earlier one.
    template <class T> void setSingleton(T& component) { setSingletonOf(typeid(T), component); }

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

    /// Destroys every live object that is not kept across loads, and every template, at once (the scene
    /// manager, before a new scene goes live). Objects that handlers make while the scene goes (a copy
    /// left behind on deactivation) go with it.
    void clearScene();
    /// True while clearScene takes the scene down: deactivation handlers that leave something behind or
    /// restore other objects have nothing to do then.
    [[nodiscard]] bool clearingScene() const { return clearingScene_; }

  private:
    /// How a walk takes an object's children: in scene order, or last first.
    enum class Children { InOrder, LastFirst };
    /// Calls visit(object) on `root` and each of its descendants, parents first; a visit that returns
    /// false leaves out that object's descendants (world.cpp).
    template <class Visit>
    static void walkTree(SceneObject& root, Visit&& visit, Children children = Children::InOrder);

    [[nodiscard]] Component* singletonOf(const std::type_info& type) const;
    void setSingletonOf(const std::type_info& type, Component& component);

    // The object model's own steps, reached through SceneObject, Component and Transform.
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend class Scheduler;    // reportError
    friend class SceneBuilder; // the loader's detached hierarchies
    friend class HandlerList;  // reportError
    friend class ActiveComponents;
    Component& addComponent(SceneObject& object, const ClassInfo& type);
    void setActive(SceneObject& object, bool active);
    void setEnabled(Component& component, bool enabled);
    void setParent(SceneObject& object, SceneObject* parent);
    SceneObject& createDetached(std::string name, SceneObject* parent, bool isTemplate = false);
    void attach(SceneObject& root, SceneObject* parent = nullptr);
    void attachAll(const std::vector<SceneObject*>& roots);
    void attachTemplate(SceneObject& root);
    void discardDetached(SceneObject& root);
    void reportError(Component& component, const std::exception_ptr& error);
    template <class S> static S* system(S* s, [[maybe_unused]] const char* name) {
        HOST_ASSERT(s, std::string("this World has no ") + name +
                           ": build it with a SceneHost, which attaches the systems");
        return s;
    }

    Component& copyComponentOwner(const Component& component, Vector3 position, Quaternion rotation);
    void link(SceneObject& root, SceneObject* parent);
    void refreshHierarchy(SceneObject& object);
    void refreshComponent(Component& component);
    void markDestroyed(SceneObject& object);
    void flushDestroyed();
    // Its steps: the handlers of a destroyed component and of a destroyed tree, then freeing them.
    void endDestroyedComponent(Component& c);
    void endDestroyedTree(SceneObject& root);
    void freeFinished(const std::vector<Component*>& components, const std::vector<SceneObject*>& roots);
    void runDestroyHandler(Component& component);
    void runStarts();
    void runPhysicsSteps();
    void runFrames();
    void rebuildFrameLists();
    void addToFrameLists(Component& component);
    /// The component's class has onFrame or onPhysicsStep and its part in those passes may have changed.
    void handlersChanged(const Component& component);
    void freeObject(SceneObject& object);
    void reportMissing(Component& component, const void* ref, const char* kind);
    void runTimedDestroys();
    void setComponentActive(Component& c, bool active);
    /// The systems' lists that hold components of c's class.
    const std::vector<ActiveComponents*>& listsOf(const Component& c) const;
    void numberInSceneOrder(SceneObject& root) const;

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
    std::unique_ptr<SettingsTable> settings_;
    std::unique_ptr<MainLoopQueue> mainLoop_;
    Systems systems_;

    std::vector<std::unique_ptr<SceneObject>> objects_; // every object the world owns
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> templateRoots_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<std::pair<Component*, HandleId>> startQueue_;
    HandlerList frames_{&ClassInfo::frameLoop, &Component::onFrame};
    HandlerList physicsSteps_{&ClassInfo::physicsLoop, &Component::onPhysicsStep};
    std::vector<TimedDestroy> timedDestroys_;
    // The earliest deadline among them (or earlier, once some were dropped): frames before it skip the list.
    double nextTimedDestroy_ = std::numeric_limits<double>::infinity();
    std::size_t objectBudget_ = kDefaultObjectBudget;
    int budgetReportedFrame_ = -1; // the budget's refusals are logged once a frame
    bool frameOrderDirty_ = false;
    mutable std::vector<std::unique_ptr<ActiveComponents>> activeLists_;
    mutable std::unordered_map<const ClassInfo*, std::vector<ActiveComponents*>> listsOfClass_;
    mutable bool sceneOrderDirty_ = false;
    mutable std::uint64_t sceneOrderEpoch_ = 1;
    mutable std::uint64_t nextSceneOrder_ = 0;
    bool foreground_ = true;
    std::vector<std::pair<const std::type_info*, Ref<Component>>> singletons_;
    bool inFrame_ = false;
    bool clearingScene_ = false;
    Component* current_ = nullptr;
};

template <class T> T& SceneObject::addComponent() {
    return static_cast<T&>(world_->addComponent(*this, classOf<T>()));
}

} // namespace host
