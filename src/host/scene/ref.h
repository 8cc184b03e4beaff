#pragma once

#include "host/scene/handle_table.h"

#include <type_traits>

namespace host {

class SceneObject;
class Component;

/// Thrown by a Ref that is used while empty. The host catches it around every handler, writes the
/// missing-reference line naming the field and object, and ends that handler only.
struct MissingReference {
    const void* ref;        // address of the Ref that was used, to name the field it lives in
    const char* targetKind; // "object" or "component"
};

/// A handle to a scene object or a component that reads as empty once its target is destroyed.
/// Dereferencing an empty Ref ends the current handler (see MissingReference); test with get() or bool
/// where emptiness is expected.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target); // defined in scene_object.h / component.h, which know where a target's handle lives
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Ref(const Ref<U>& other)
        : table_(other.table()), id_(other.id()) {}

    Ref(HandleTable* table, HandleId id) : table_(table), id_(id) {}

    [[nodiscard]] T* get() const { return table_ ? static_cast<T*>(asTarget(table_->get(id_))) : nullptr; }
    explicit operator bool() const { return get() != nullptr; }

    T* operator->() const { return &**this; }
    T& operator*() const {
        T* target = get();
        if (!target) throw MissingReference{this, std::is_same_v<T, SceneObject> ? "object" : "component"};
        return *target;
    }

    /// True when the handle was set, even if its target has since been destroyed.
    [[nodiscard]] bool isSet() const { return !id_.isNull(); }
    [[nodiscard]] HandleTable* table() const { return table_; }
    [[nodiscard]] HandleId id() const { return id_; }
    void reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    // Handles store SceneObject* for objects and Component* for components.
    static T* asTarget(void* p) {
        if constexpr (std::is_same_v<T, SceneObject>)
            return static_cast<SceneObject*>(p);
        else
            return static_cast<T*>(static_cast<Component*>(p));
    }

    HandleTable* table_ = nullptr;
    HandleId id_;
};

} // namespace host
