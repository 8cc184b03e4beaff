#pragma once

#include "host/loop/routine.h"
#include "host/scene/contact.h"
#include "host/scene/handle_table.h"
#include "host/scene/ref.h"

#include <cstdint>
#include <string_view>

namespace host {

class ClassBuilder;
struct ClassInfo;
class SceneObject;
class Transform;
class World;

/// Base of every component, the host's own and the game's. Handlers are all optional; the host calls
/// them on the main loop only. A component class is registered once with HOST_COMPONENT and describes
/// its fields and operations in `static void describe(ClassBuilder&)`.
class Component {
  public:
    virtual ~Component() = default;
    Component& operator=(const Component&) = delete;

    virtual void onCreate() {}      // once, at the first activation
    virtual void onActivate() {}    // each time it becomes active and enabled
    virtual void onStart() {}       // once, before the first frame it is active in
    virtual void onFrame() {}       // every frame while active and enabled
    virtual void onPhysicsStep() {} // every fixed step while active and enabled
    virtual void onDeactivate() {}  // each time it stops being active and enabled, and before onDestroy
    virtual void onDestroy() {}     // once, when it or its object is destroyed
    virtual void onTriggerEntry(const Contact&) {}
    virtual void onTriggerExit(const Contact&) {}
    virtual void onContact(const Contact&) {}
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerDrag(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    /// The application went to the background (false) or returned to the foreground (true).
    virtual void onAppState(bool foreground) { (void)foreground; }
    /// Whether this class takes pointer events; widgets and pointer-driven game classes return true.
    [[nodiscard]] virtual bool receivesPointer() const { return false; }

    [[nodiscard]] SceneObject& object() const { return *object_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] World& world() const;
    [[nodiscard]] const ClassInfo& classInfo() const { return *class_; }
    [[nodiscard]] HandleId handleId() const { return handle_; }
    [[nodiscard]] HandleTable& handleTable() const;

    [[nodiscard]] bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    [[nodiscard]] bool isActiveAndEnabled() const { return active_; }
    [[nodiscard]] bool destroyed() const { return destroyed_; }

    /// Starts a routine on this component; it runs at once up to its first wait. On an inactive object it
    /// does not start, with a log line.
    void startRoutine(Routine routine);
    /// Starts a routine or calls an operation by its registered name; false (with a log line) if unknown.
    bool startRoutine(std::string_view name);
    void stopAllRoutines();
    /// Calls the named parameterless operation after `delay` seconds of game time.
    void callLater(std::string_view name, double delay);
    /// Calls it after `delay`, then every `interval` seconds, until cancelled or deactivated.
    void callRepeating(std::string_view name, double delay, double interval);
    /// Cancels every pending call of that name on this component.
    void cancelCalls(std::string_view name);
    void cancelCalls();
    [[nodiscard]] bool isCallPending(std::string_view name) const;

    static void describe(ClassBuilder& c);

  protected:
    Component() = default;
    Component(const Component& other) : enabled_(other.enabled_) {}

  private:
    friend class World;
    friend class Scheduler;
    friend class ClassBuilder;
    friend class ActiveComponents;

    SceneObject* object_ = nullptr;
    const ClassInfo* class_ = nullptr;
    HandleId handle_;
    bool enabled_ = true;
    bool active_ = false;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool destroyHandled_ = false;   // onDestroy has run (or was never due)
    std::uint32_t activations_ = 0; // times it became active; tells a system's list a stale entry
    std::uint32_t firstRoutine_ = UINT32_MAX;
    std::uint32_t firstCall_ = UINT32_MAX;
};

} // namespace host
