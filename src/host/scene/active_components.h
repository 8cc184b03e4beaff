#pragma once

#include "host/scene/handle_table.h"

#include <cstdint>
#include <span>
#include <vector>

namespace host {

class Component;
struct ClassInfo;
class World;

/// The active components of one class and its subclasses (enabled, on an object active in the hierarchy),
/// kept by the World as they activate and deactivate. A system (the renderer, the effects, the main
/// camera, the widgets) visits these instead of walking the scene. Get one with `world().active<T>()`.
class ActiveComponents {
  public:
    /// A test a system filters the list with; it reads only the component.
    using Test = bool (*)(const Component&);

    explicit ActiveComponents(const ClassInfo& type) : type_(&type) {}

    /// Every active component of the class, in the order they became active.
    [[nodiscard]] std::span<Component* const> all();
    /// The same, in scene order (parents before children, siblings in order).
    [[nodiscard]] std::span<Component* const> inSceneOrder();
    /// Those of all() that pass `test`, in the same order, for a system that would skip most of the list:
    /// it then visits only what it would not have skipped. Components the list gains are tested once, as
    /// they come; those it loses leave. What the test reads must be reported with
    /// WorldApi::retestActive when it changes on an active component, or the answer kept is stale.
    [[nodiscard]] std::span<Component* const> where(Test test);
    [[nodiscard]] const ClassInfo& type() const { return *type_; }

  private:
    friend class World;
    void add(Component& c);
    void clear();
    /// Drops what has deactivated or gone since the last visit.
    void compact();
    /// Whether an entry (a component with the handle and activation count it was added with) still stands.
    static bool stands(const HandleTable& handles, Component* c, HandleId id, std::uint32_t activations);

    // The entries of the list that pass one test, a sub-sequence of it: entries are tested up to the serial
    // `tested`; a drop in the list, or a retest, since `drops` / `retests` makes the next visit catch up.
    struct Subset {
        Test test;
        std::vector<Component*> components;
        std::vector<HandleId> ids;
        std::vector<std::uint32_t> activations;
        std::uint64_t tested = 0;
        std::uint64_t drops = 0;
        std::uint64_t retests = 0;
    };
    void update(Subset& subset);

    const ClassInfo* type_;
    World* world_ = nullptr;
    // One entry a component, in three columns: the handle and the activation count it was added with tell
    // whether the entry still stands, without touching a component that may be gone.
    std::vector<Component*> components_;
    std::vector<HandleId> ids_;
    std::vector<std::uint32_t> activations_;
    // Strictly increasing along the list (appends take the next, removals keep the order), so an entry's
    // serial tells where it stands.
    std::vector<std::uint64_t> serials_;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t drops_ = 0;   // times entries left the list
    std::uint64_t retests_ = 0; // times what a test reads changed on one of its components
    std::vector<Subset> subsets_;
    bool stale_ = false; // an entry may have deactivated or gone
    std::vector<Component*> sorted_;
    bool sortedFresh_ = false;
    std::uint64_t sortedInEpoch_ = 0; // the world's scene-order epoch that sorted_ follows
};

} // namespace host
