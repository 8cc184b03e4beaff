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
    explicit ActiveComponents(const ClassInfo& type) : type_(&type) {}

    /// Every active component of the class, in the order they became active.
    [[nodiscard]] std::span<Component* const> all();
    /// The same, in scene order (parents before children, siblings in order).
    [[nodiscard]] std::span<Component* const> inSceneOrder();
    [[nodiscard]] const ClassInfo& type() const { return *type_; }

  private:
    friend class World;
    void add(Component& c);
    void clear();
    /// Drops what has deactivated or gone since the last visit.
    void compact();

    const ClassInfo* type_;
    World* world_ = nullptr;
    // One entry a component, in three columns: the handle and the activation count it was added with tell
    // whether the entry still stands, without touching a component that may be gone.
    std::vector<Component*> components_;
    std::vector<HandleId> ids_;
    std::vector<std::uint32_t> activations_;
    bool stale_ = false; // an entry may have deactivated or gone
    std::vector<Component*> sorted_;
    bool sortedFresh_ = false;
    std::uint64_t sortedInEpoch_ = 0; // the world's scene-order epoch that sorted_ follows
};

} // namespace host
