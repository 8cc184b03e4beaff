#pragma once

#include "host/meta/class_builder.h"
#include "host/meta/class_info.h"
#include "host/meta/class_registry_fwd.h"

#include <map>
#include <memory>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace host {

/// Every component class by name. Classes register themselves at start-up with HOST_COMPONENT; the
/// registry is read-only once main() runs.
class ClassRegistry {
  public:
    static ClassRegistry& instance();

    /// The component class of that name, or null.
    [[nodiscard]] const ClassInfo* find(std::string_view name) const;
    /// A class whose operations bindings may call: a component class, or "SceneObject" for the target
    /// object's own operations.
    [[nodiscard]] const ClassInfo* findCallable(std::string_view name) const;
    template <class T> [[nodiscard]] const ClassInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    [[nodiscard]] const ClassInfo* find(std::type_index type) const;
    [[nodiscard]] const std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>>& all() const {
        return byName_;
    }

    /// Describes class T under `name` and registers it; HOST_COMPONENT calls this at start-up.
    template <class T> bool add(std::string name) {
        return add(std::move(name), typeid(T), &describeClass<T>);
    }

  private:
    template <class T> static void describeClass(ClassBuilder& c) {
        c.setClass<T>();
        T::describe(c);
    }
    // The registration itself, out of line: each class's .cpp file instantiates only describeClass.
    bool add(std::string name, const std::type_info& type, void (*describe)(ClassBuilder&));

    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, const ClassInfo*> byType_;
    std::unique_ptr<ClassInfo> sceneObject_;
};

} // namespace host

/// Registers a component class under its own name; place once in the class's .cpp file.
#define HOST_COMPONENT(Type)                                                                                 \
    namespace {                                                                                              \
    [[maybe_unused]] const bool registered_##Type = ::host::ClassRegistry::instance().add<Type>(#Type);      \
    }
