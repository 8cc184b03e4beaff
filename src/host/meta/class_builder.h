#pragma once

#include "host/loop/routine.h"
#include "host/meta/class_info.h"
#include "host/meta/field_types.h"
#include "host/scene/component.h"

#include <memory>
#include <string>
#include <type_traits>

namespace host {

namespace detail {
template <class M> struct MemberOf;
template <class C, class V> struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

template <class F> struct OperationOf;
template <class C, class R> struct OperationOf<R (C::*)()> {
    using Class = C;
    using Result = R;
    using Param = void;
    using DeclaredParam = void;
};
template <class C, class R, class P> struct OperationOf<R (C::*)(P)> {
    using Class = C;
    using Result = R;
    using Param = std::remove_cvref_t<P>;
    using DeclaredParam = P;
};

template <class P> constexpr ArgKind argKindOf() {
    if constexpr (std::is_void_v<P>)
        return ArgKind::None;
    else if constexpr (std::is_same_v<P, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<P, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<P, float>)
        return ArgKind::Float;
    else {
        static_assert(std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>,
                      "operations take no argument or one int, float, bool or string");
        return ArgKind::String;
    }
}

template <class P> decltype(auto) argValue(const Arg& arg) {
    if constexpr (std::is_same_v<P, std::string_view>)
        return std::string_view(std::get<std::string>(arg));
    else if constexpr (std::is_same_v<P, float>)
        return std::holds_alternative<int>(arg) ? static_cast<float>(std::get<int>(arg))
                                                : std::get<float>(arg);
    else
        return std::get<P>(arg);
}
} // namespace detail

/// Collects the description of one component class. Used inside `static void describe(ClassBuilder&)`,
/// which may call its base class's describe first to inherit its fields and operations.
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    /// A field the scene data may set.
    template <auto Member> ClassBuilder& field(std::string name) {
        return addField<Member>(std::move(name), true);
    }
    /// Internal state: shown in dumps and copied with templates, not settable from scene data.
    template <auto Member> ClassBuilder& privateField(std::string name) {
        return addField<Member>(std::move(name), false);
    }
    /// Runs after the scene data or the session runner wrote the most recently added field.
    ClassBuilder& afterWrite(void (*hook)(Component&)) {
        info_.fields.back().afterWrite = hook;
        return *this;
    }

    /// A public operation with zero or one argument; one that returns a Routine starts as a routine.
    template <auto Function> ClassBuilder& operation(std::string name) {
        using Op = detail::OperationOf<decltype(Function)>;
        using C = typename Op::Class;
        using P = typename Op::Param;
        OperationInfo op;
        op.name = std::move(name);
        op.arg = detail::argKindOf<P>();
        if constexpr (std::is_same_v<C, SceneObject>) {
            op.invokeOnObject = [](SceneObject& o, const Arg& arg) {
                if constexpr (std::is_void_v<P>)
                    (o.*Function)();
                else
                    (o.*Function)(detail::argValue<P>(arg));
            };
        } else if constexpr (std::is_same_v<typename Op::Result, Routine>) {
            // The argument of a call by name lives only as long as the call, while a routine's frame keeps
            // its parameters across waits.
            using Declared = typename Op::DeclaredParam;
            static_assert(!std::is_reference_v<Declared> &&
                              !std::is_same_v<std::remove_cv_t<Declared>, std::string_view>,
                          "a routine takes its argument by value (std::string, not a reference or a view)");
            op.isRoutine = true;
            op.make = [](Component& c, const Arg& arg) -> Routine {
                if constexpr (std::is_void_v<P>)
                    return (static_cast<C&>(c).*Function)();
                else
                    return (static_cast<C&>(c).*Function)(detail::argValue<P>(arg));
            };
        } else {
            op.invoke = [](Component& c, const Arg& arg) {
                if constexpr (std::is_void_v<P>)
                    (static_cast<C&>(c).*Function)();
                else
                    (static_cast<C&>(c).*Function)(detail::argValue<P>(arg));
            };
        }
        for (OperationInfo& existing : info_.operations)
            if (existing.name == op.name) {
                existing = std::move(op); // a derived class's own version replaces the base's
                return *this;
            }
        info_.operations.push_back(std::move(op));
        return *this;
    }
    /// A routine started by name; the same as an operation that returns a Routine.
    template <auto Function> ClassBuilder& routine(std::string name) {
        return operation<Function>(std::move(name));
    }

    template <class T> void setClass() {
        if constexpr (std::is_same_v<T, SceneObject>) {
            info_.isSceneObject = true;
        } else {
            static_assert(std::is_base_of_v<Component, T>, "registered classes are components");
            info_.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
            info_.clone = [](const Component& source) -> std::unique_ptr<Component> {
                return std::make_unique<T>(static_cast<const T&>(source));
            };
            info_.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
            info_.hasFrame = !std::is_same_v<decltype(&T::onFrame), void (Component::*)()>;
            info_.hasPhysicsStep = !std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>;
            if constexpr (!std::is_same_v<T, Component>) Component::describe(*this);
        }
    }

  private:
    template <auto Member> ClassBuilder& addField(std::string name, bool isPublic) {
        using M = detail::MemberOf<decltype(Member)>;
        using C = typename M::Class;
        using V = typename M::Value;
        using Type = FieldType<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.isPublic = isPublic;
        f.access = [](Component& c) -> void* { return &(static_cast<C&>(c).*Member); };
        f.read = [](FieldReader& r, void* member) { return Type::read(r, *static_cast<V*>(member)); };
        if constexpr (requires(const V& v, nlohmann::json& out) { Type::dump(v, out); })
            f.dump.write = [](const void* member, nlohmann::json& out) {
                Type::dump(*static_cast<const V*>(member), out);
            };
        else // a dump that returns its value; its header includes nlohmann/json.hpp
            f.dump.write = [](const void* member, nlohmann::json& out) {
                out = Type::dump(*static_cast<const V*>(member));
            };
        if constexpr (requires(V & v, const RefRemap& m) { Type::remap(v, m); })
            f.remap = [](void* member, const RefRemap& m) { Type::remap(*static_cast<V*>(member), m); };
        if constexpr (requires(const V& v, std::string& w) { Type::locate(v, nullptr, w); })
            f.locate = [](const void* member, const void* address, std::string& where) {
                return Type::locate(*static_cast<const V*>(member), address, where);
            };
        for (FieldInfo& existing : info_.fields)
            if (existing.name == f.name) {
                existing = std::move(f);
                return *this;
            }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    ClassInfo& info_;
};

} // namespace host
