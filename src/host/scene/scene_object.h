#pragma once

#include "host/meta/class_registry_fwd.h"
#include "host/platform/block_pool.h"
#include "host/scene/component.h"
#include "host/scene/handle_table.h"
#include "host/scene/ref.h"
#include "host/scene/sibling_names.h"
#include "host/scene/transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class ClassBuilder;
struct ClassInfo;
class World;
class WorldApi;

/// A node of the scene: a name, a tag, an own active flag, a transform and an ordered list of components.
/// It is active in the hierarchy when its own flag and every ancestor's are set. An object starts on a cache
/// line: what a frame handler reads and writes of a root object (the world pointer, the parent and position,
/// the moved flag, whether it has children) is its first 64 bytes, fetched as one.
class alignas(64) SceneObject {
  public:
    SceneObject(World& world, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();
    // Objects and components come from a pool of their own, side by side, so that a frame's pass over
    // thousands of them streams through memory.
    static void* operator new(std::size_t size) { return allocateBlock(BlockKind::SceneNode, size); }
    static void operator delete(void* object, std::size_t size) noexcept {
        freeBlock(BlockKind::SceneNode, object, size);
    }

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name);
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    [[nodiscard]] bool compareTag(std::string_view tag) const { return tag_ == tag; }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Runs the activation or deactivation handlers of every component whose state changes.
    void setActive(bool active);
    /// The object's own operations for bindings and the runner's `call` ("SceneObject.SetActive").
    static void describe(ClassBuilder& c);

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    /// The world as its components see it (scene_object.cpp: only world.h knows that a World is one).
    [[nodiscard]] WorldApi& world() const;

    /// The first component that is a T, or null.
    template <class T> [[nodiscard]] T* findComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    /// The first component of that registered class (or a class derived from it), or null.
    [[nodiscard]] Component* findComponent(const ClassInfo& type) const;
    /// The first T on this object or its descendants, depth first.
    template <class T> [[nodiscard]] T* findComponentInChildren() const {
        if (T* t = findComponent<T>()) return t;
        for (SceneObject* child : transform_.children())
            if (T* t = child->findComponentInChildren<T>()) return t;
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T> T& addComponent();
    Component& addComponent(const ClassInfo& type);

    /// Marks the object and its descendants destroyed at once; the host removes them at the end of the
    /// frame, after their deactivation and destruction handlers.
    void destroy();
    [[nodiscard]] bool destroyed() const { return destroyed_; }
    /// Carries the object, as a root, into every later scene.
    void keepAcrossLoads();
    [[nodiscard]] bool keptAcrossLoads() const { return keptAcrossLoads_; }
    [[nodiscard]] bool isTemplate() const { return isTemplate_; }

    /// "/Root/Child" for scene objects, "template:Root/Child" for parts of templates; "[k]" marks the k-th
    /// of several siblings with one name.
    [[nodiscard]] std::string path() const;
    [[nodiscard]] HandleId handleId() const { return handle_; }
    [[nodiscard]] HandleTable& handleTable() const;

  private:
    friend class World;
    friend class Component;
    friend class Transform;
    friend class ActiveComponents;
    friend class SiblingNames;

    World* world_;
    Transform transform_; // beside world_: a frame handler reads both (see Transform)
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
    HandleId handle_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool keptAcrossLoads_ = false;
    bool isTemplate_ = false;
    bool attached_ = false; // part of the live scene (or the template set), not still being built
    std::size_t storageIndex_ = 0;
    std::uint64_t sceneOrder_ = 0; // rank in scene order, numbered by the world
    // The k of "NAME[k]", as last counted by the sibling list countedIn_ at the world's sibling epoch
    // countedAt_ (see SiblingNames); childNames_ counts this object's children, made at the first path.
    int sameNamedBefore_ = 0;
    const SiblingNames* countedIn_ = nullptr;
    std::uint64_t countedAt_ = 0;
    mutable std::unique_ptr<SiblingNames> childNames_;
};

template <class T> T& SceneObject::addComponent() {
    return static_cast<T&>(addComponent(classOf<T>()));
}

template <class T> Ref<T>::Ref(T* target) {
    if (target) {
        table_ = &target->handleTable();
        id_ = target->handleId();
    }
}

inline Transform& Component::transform() const {
    return object_->transform();
}
inline WorldApi& Component::world() const {
    return object_->world();
}
inline HandleTable& Component::handleTable() const {
    return object_->handleTable();
}

} // namespace host
