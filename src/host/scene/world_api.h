#pragma once

// What components reach through world(): the world's services and its operations on the scene. World
// (world.h) implements it. Components include this; world.h is left to the host's object model, the
// systems that need the World's insides and what drives frames, so that a change inside the World
// rebuilds those and not every component.

#include "host/loop/time.h"
#include "host/math/quaternion.h"
#include "host/math/vector3.h"
#include "host/meta/arg.h"
#include "host/meta/class_registry_fwd.h"
#include "host/scene/active_components.h"
#include "host/scene/scene_object.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace host {

class AdService;
class AudioSystem;
class Input;
class Log;
struct OperationInfo;
class PhysicsWorld;
struct Platform;
class Preferences;
class SceneManager;
class UiSystem;

/// Thrown by WorldApi::copy when the copy would take the world past its object budget. The host catches it
/// around every handler like a missing reference: the handler ends, and one log line a frame says so.
struct ObjectBudgetExceeded : std::exception {
    [[nodiscard]] const char* what() const noexcept override { return "object budget exceeded"; }
};

/// The running scene as its components see it: the services, the objects and the handlers' protection.
/// One thread runs everything in it.
class WorldApi {
  public:
    WorldApi(const WorldApi&) = delete;
    WorldApi& operator=(const WorldApi&) = delete;

    // Services.
    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] const Time& time() const { return time_; }
    [[nodiscard]] virtual Log& log() const = 0;
    [[nodiscard]] virtual Platform& platform() const = 0;
    [[nodiscard]] virtual Preferences& prefs() const = 0;
    [[nodiscard]] virtual AudioSystem& audio() const = 0;
    [[nodiscard]] virtual Input& input() const = 0;
    [[nodiscard]] virtual UiSystem& ui() const = 0;
    [[nodiscard]] virtual SceneManager& scenes() const = 0;
    [[nodiscard]] virtual PhysicsWorld& physics() const = 0;
    /// The advertising network and the game's ad settings.
    [[nodiscard]] virtual AdService& ads() const = 0;
    [[nodiscard]] virtual int screenWidth() const = 0;
    [[nodiscard]] virtual int screenHeight() const = 0;
    /// False while the application is in the background (as last reported).
    [[nodiscard]] virtual bool inForeground() const = 0;

    // Objects.
    [[nodiscard]] virtual std::size_t objectCount() const = 0;
    /// A new, active root object in the live scene (or under `parent`).
    virtual SceneObject& createObject(std::string name, SceneObject* parent = nullptr) = 0;
    /// A deep copy of a template or a live object as a new root at a world pose. References inside the
    /// copied hierarchy point into the copy; others stay. If the copy is active, its onCreate and
    /// onActivate run before this returns. Throws ObjectBudgetExceeded, copying nothing, when the copy
    /// would take the world past its object budget.
    virtual SceneObject& copy(const SceneObject& source, Vector3 position, Quaternion rotation,
                              SceneObject* parent = nullptr) = 0;
    virtual SceneObject& copy(const SceneObject& source) = 0;
    /// Copies the object of `component` and returns the copy's matching component.
    template <class T> T& copy(const T& component, Vector3 position, Quaternion rotation) {
        return static_cast<T&>(copyComponentOwner(component, position, rotation));
    }
    virtual void destroy(SceneObject& object) = 0;
    virtual void destroy(Component& component) = 0;
    /// Destroys the object after `delay` seconds of game time (ignored once it is gone).
    virtual void destroy(SceneObject& object, double delay) = 0;

    [[nodiscard]] virtual const std::vector<SceneObject*>& roots() const = 0;
    [[nodiscard]] virtual const std::vector<SceneObject*>& templates() const = 0;
    /// The live object at an absolute path ("/Canvas/Menu/Play", "NAME[k]" for the k-th sibling), or null.
    [[nodiscard]] virtual SceneObject* find(std::string_view path) const = 0;
    /// The object at `path` relative to `from` ("Child/Sub", ".." for the parent), or null.
    [[nodiscard]] virtual SceneObject* findRelative(const SceneObject& from, std::string_view path) const = 0;
    [[nodiscard]] virtual SceneObject* findTemplate(std::string_view name) const = 0;
    /// The first live object with that tag, or null.
    [[nodiscard]] virtual SceneObject* findWithTag(std::string_view tag) const = 0;
    /// Calls f on every live object, parents before children, in scene order.
    virtual void forEachObject(const std::function<void(SceneObject&)>& f) const = 0;
    /// The active components of T (and of its subclasses), kept up to date as they activate and deactivate,
    /// so that a system visits them instead of walking the scene.
    template <class T> [[nodiscard]] ActiveComponents& active() const { return active(classOf<T>()); }
    [[nodiscard]] virtual ActiveComponents& active(const ClassInfo& type) const = 0;
    /// Something that ActiveComponents::where tests read of the component changed: the lists that hold its
    /// class test their entries again at their next visit.
    virtual void retestActive(const Component& component) = 0;

    /// The world's one registered component of class T (a manager others reach: the sound player, the
    /// advertising controller), or null: it reads as empty once that component is destroyed, and goes
    /// with the world, so nothing outlives the world that made it.
    template <class T> [[nodiscard]] T* singleton() const { return static_cast<T*>(singletonOf(typeid(T))); }
    /// Registers `component` as the world's T, in place of any earlier one.
    template <class T> void setSingleton(T& component) { setSingletonOf(typeid(T), component); }

    // Handlers and calls by name.
    /// True while a frame runs (inside any handler).
    [[nodiscard]] virtual bool inFrame() const = 0;
    /// Runs f as a handler of `component`: a missing reference or an error inside it is logged and ends f.
    template <class F> void runAs(Component& component, F&& f) {
        try {
            f();
        } catch (...) {
            reportError(component, std::current_exception());
        }
    }
    /// Calls an operation as a binding or a deferred call would; a routine operation starts as a routine.
    virtual void invoke(Component& component, const OperationInfo& op, const Args& args) = 0;
    virtual void invoke(Component& component, const OperationInfo& op, const Arg& arg) = 0;
    /// True while the scene manager takes the scene down before a load: deactivation handlers that leave
    /// something behind or restore other objects have nothing to do then.
    [[nodiscard]] virtual bool clearingScene() const = 0;

  protected:
    WorldApi() = default;
    ~WorldApi() = default;

    virtual Component& copyComponentOwner(const Component& component, Vector3 position,
                                          Quaternion rotation) = 0;
    [[nodiscard]] virtual Component* singletonOf(const std::type_info& type) const = 0;
    virtual void setSingletonOf(const std::type_info& type, Component& component) = 0;
    virtual void reportError(Component& component, const std::exception_ptr& error) = 0;

    // Read by every frame handler that moves something, so it is here rather than behind a call.
    Time time_;
};

} // namespace host
