#pragma once

#include "host/loop/routine.h"
#include "host/meta/class_registry_fwd.h"
#include "host/meta/operation_ref.h"
#include "host/platform/block_pool.h"
#include "host/scene/contact.h"
#include "host/scene/handle_table.h"
#include "host/scene/ref.h"

#include <cstdint>
#include <string_view>

namespace host {

class ClassBuilder;
struct ClassInfo;
struct OperationInfo;
class SceneObject;
class Transform;
class WorldApi;

/// Base of every component, the host's own and the game's. Handlers are all optional; the host calls
/// them on the main loop only. A component class is registered once with HOST_COMPONENT and describes
/// its fields and operations in `static void describe(ClassBuilder&)`.
class Component {
  public:
    virtual ~Component() = default;
    // From the pool of scene objects (see SceneObject).
    static void* operator new(std::size_t size) { return allocateBlock(BlockKind::SceneNode, size); }
    static void operator delete(void* component, std::size_t size) noexcept {
        freeBlock(BlockKind::SceneNode, component, size);
    }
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
    [[nodiscard]] WorldApi& world() const;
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
    /// Calls the parameterless operation F (one its class registers: ClassBuilder::operation) after
    /// `delay` seconds of game time: `callLater<&Bullet::Disable>(2)`. A misspelt name does not build; the
    /// operation is looked up once, at the first call.
    template <auto F> void callLater(double delay) { scheduleCall(operation<F>(), delay, -1); }
    /// Calls it after `delay`, then every `interval` seconds, until cancelled or deactivated.
    template <auto F> void callRepeating(double delay, double interval) {
        scheduleCall(operation<F>(), delay, interval < 0 ? 0 : interval);
    }
    /// Cancels every pending call of F on this component.
    template <auto F> void cancelCalls() { cancelCallsOf(&operation<F>()); }
    /// Cancels every pending call on this component.
    void cancelCalls() { cancelCallsOf(nullptr); }
    template <auto F> [[nodiscard]] bool isCallPending() const { return isPending(operation<F>()); }

    static void describe(ClassBuilder& c);

  protected:
    Component() = default;
    Component(const Component& other) : enabled_(other.enabled_) {}

  private:
    template <auto F> static const detail::OperationRef& operation() {
        using C = typename detail::ParameterlessOperation<decltype(F)>::Class;
        static const detail::OperationRef ref =
            detail::registeredOperation(classOf<C>(), detail::operationName<F>());
        return ref;
    }
    // The operation as this component's class has it: a subclass that registers one of the same name
    // calls its own, as a call by name would (looked up only then).
    [[nodiscard]] const OperationInfo& own(const detail::OperationRef& ref) const;
    void scheduleCall(const detail::OperationRef& ref, double delay, double interval); // interval < 0: once
    void cancelCallsOf(const detail::OperationRef* ref);                               // null: every call
    [[nodiscard]] bool isPending(const detail::OperationRef& ref) const;

    friend class World;
    friend class Scheduler;
    friend class ClassBuilder;
    friend class ActiveComponents;
    friend class HandlerList;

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
