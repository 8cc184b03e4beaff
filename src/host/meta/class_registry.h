#pragma once

#include "host/meta/class_builder.h"
#include "host/meta/class_info.h"
#include "host/meta/class_registry_fwd.h"
#include "host/platform/assert.h"

#include <map>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>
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

    template <class T> bool add(std::string name) {
        auto info = std::make_unique<ClassInfo>();
        info->name = std::move(name);
        ClassBuilder builder(*info);
        builder.setClass<T>();
        T::describe(builder);
        if constexpr (std::is_same_v<T, SceneObject>) {
            sceneObject_ = std::move(info); // not a component: found by findCallable only
            return true;
        }
        HOST_ASSERT(!byName_.count(info->name) && !byType_.count(std::type_index(typeid(T))),
                    "component class " + info->name + " is registered twice: HOST_COMPONENT(" + info->name +
                        ") appears twice, or two classes share the name");
        byType_[std::type_index(typeid(T))] = info.get();
        byName_[info->name] = std::move(info);
        return true;
    }

  private:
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
