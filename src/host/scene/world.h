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
#include "host/scene/world_api.h"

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

/// The running scene: the scene objects and templates, the frame loop and the services that components
/// reach through world() (WorldApi, the part of it they see). One thread runs everything in it. The
/// systems behind ui(), scenes() and physics() belong to the scene host (src/host/scene_host.h), which
/// attaches them; the scene loader's internals are in SceneBuilder.
class World final : public WorldApi {
  public:
    World(Platform& platform, Preferences& prefs, AudioSystem& audio);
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
    [[nodiscard]] Scheduler& scheduler() { return scheduler_; }
    [[nodiscard]] Log& log() const override;
    [[nodiscard]] Platform& platform() const override { return platform_; }
    [[nodiscard]] Preferences& prefs() const override { return prefs_; }
    [[nodiscard]] AudioSystem& audio() const override { return audio_; }
    [[nodiscard]] Input& input() const override { return *input_; }
    [[nodiscard]] UiSystem& ui() const override { return *system(systems_.ui, "UiSystem"); }
    [[nodiscard]] SceneManager& scenes() const override { return *system(systems_.scenes, "SceneManager"); }
    /// The settings records the current scene declared, by name.
    [[nodiscard]] SettingsTable& settings() const { return *settings_; }
    [[nodiscard]] MainLoopQueue& mainLoop() const { return *mainLoop_; }
    [[nodiscard]] PhysicsWorld& physics() const override { return *system(systems_.physics, "PhysicsWorld"); }
    [[nodiscard]] AdService& ads() const override { return *system(systems_.ads, "AdService"); }
    [[nodiscard]] HandleTable& handles() { return handles_; }
    [[nodiscard]] const HandleTable& handles() const { return handles_; }
    [[nodiscard]] int screenWidth() const override;
    [[nodiscard]] int screenHeight() const override;

    // Objects.
    /// At most this many objects by default (live ones, templates, and those destroyed this frame).
    static constexpr std::size_t kDefaultObjectBudget = 50'000;
    /// A copy that would take the world past the budget is refused (ObjectBudgetExceeded); a scene file
    /// sets it with "objectBudget", and every load without one restores the default.
    void setObjectBudget(std::size_t budget) { objectBudget_ = budget; }
    [[nodiscard]] std::size_t objectBudget() const { return objectBudget_; }
    [[nodiscard]] std::size_t objectCount() const override { return objects_.size(); }

    SceneObject& createObject(std::string name, SceneObject* parent = nullptr) override;
    using WorldApi::copy;
    SceneObject& copy(const SceneObject& source, Vector3 position, Quaternion rotation,
                      SceneObject* parent = nullptr) override;
    SceneObject& copy(const SceneObject& source) override;
    void destroy(SceneObject& object) override;
    void destroy(Component& component) override;
    void destroy(SceneObject& object, double delay) override;

    [[nodiscard]] const std::vector<SceneObject*>& roots() const override { return roots_; }
    [[nodiscard]] const std::vector<SceneObject*>& templates() const override { return templateRoots_; }
    [[nodiscard]] SceneObject* find(std::string_view path) const override;
    [[nodiscard]] SceneObject* findRelative(const SceneObject& from, std::string_view path) const override;
    [[nodiscard]] SceneObject* findTemplate(std::string_view name) const override;
    /// Resolves an absolute path among the given roots.
    [[nodiscard]] static SceneObject* findPath(const std::vector<SceneObject*>& roots, std::string_view path);
    [[nodiscard]] SceneObject* findWithTag(std::string_view tag) const override;
    void forEachObject(const std::function<void(SceneObject&)>& f) const override;
    using WorldApi::active;
    [[nodiscard]] ActiveComponents& active(const ClassInfo& type) const override;
    void retestActive(const Component& component) override;
    /// Changes whenever objects are renumbered in scene order (lists sorted by it re-sort then).
    [[nodiscard]] std::uint64_t sceneOrderEpoch() const;

    /// Reports the application leaving or returning to the foreground; the components hear of it in the
    /// next frame's main-loop step, the advertising network at its next update (every report, even one
    /// that repeats the current state).
    void reportAppState(bool foreground);
    [[nodiscard]] bool inForeground() const override { return foreground_; }

    // The frame.
    /// Runs one frame of `unscaledSeconds`.
    void runFrame(double unscaledSeconds);
    [[nodiscard]] bool inFrame() const override { return inFrame_; }

    // Handlers and calls by name.
    void invoke(Component& component, const OperationInfo& op, const Args& args) override;
    void invoke(Component& component, const OperationInfo& op, const Arg& arg) override;

    /// Destroys every live object that is not kept across loads, and every template, at once (the scene
    /// manager, before a new scene goes live). Objects that handlers make while the scene goes (a copy
    /// left behind on deactivation) go with it.
    void clearScene();
    [[nodiscard]] bool clearingScene() const override { return clearingScene_; }

  private:
    /// How a walk takes an object's children: in scene order, or last first.
    enum class Children { InOrder, LastFirst };
    /// Calls visit(object) on `root` and each of its descendants, parents first; a visit that returns
    /// false leaves out that object's descendants (world.cpp).
    template <class Visit>
    static void walkTree(SceneObject& root, Visit&& visit, Children children = Children::InOrder);

    [[nodiscard]] Component* singletonOf(const std::type_info& type) const override;
    void setSingletonOf(const std::type_info& type, Component& component) override;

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
    void reportError(Component& component, const std::exception_ptr& error) override;
    template <class S> static S* system(S* s, [[maybe_unused]] const char* name) {
        HOST_ASSERT(s, std::string("this World has no ") + name +
                           ": build it with a SceneHost, which attaches the systems");
        return s;
    }

    Component& copyComponentOwner(const Component& component, Vector3 position, Quaternion rotation) override;
    void link(SceneObject& root, SceneObject* parent);
    void refreshHierarchy(SceneObject& object);
    void refreshComponent(Component& component);
    void markDestroyed(SceneObject& object);
    void flushDestroyed();
    // Its steps: the handlers of a destroyed component and of a destroyed tree, then freeing them.
    void endDestroyedComponent(Component& c);
    void endDestroyedTree(SceneObject& root);
    void freeFinished(const std::vector<Component*>& components, const std::vector<SceneObject*>& roots);
    void unlinkAll(const std::vector<SceneObject*>& roots);
    // The list an object is (or would be) among: its parent's children, the roots or the template roots.
    [[nodiscard]] std::vector<SceneObject*>& siblingsOf(const SceneObject& object);
    // Its siblings before it that share its name (SceneObject::path).
    [[nodiscard]] int sameNamedBefore(const SceneObject& object) const;
    // Something left a sibling list or was renamed: every list counts its names again when next asked.
    void siblingsChanged() { ++siblingEpoch_; }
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
    Scheduler scheduler_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<SettingsTable> settings_;
    std::unique_ptr<MainLoopQueue> mainLoop_;
    Systems systems_;

    std::vector<std::unique_ptr<SceneObject>> objects_; // every object the world owns
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> templateRoots_;
    mutable SiblingNames rootNames_;
    mutable SiblingNames templateNames_;
    std::uint64_t siblingEpoch_ = 1;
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
};

} // namespace host
