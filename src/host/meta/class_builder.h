#pragma once

#include "host/loop/routine.h"
#include "host/meta/class_info.h"
#include "host/meta/field_types.h"
#include "host/meta/operation_ref.h"
#include "host/scene/component.h"
#include "host/scene/scene_object.h"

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

/// An operation's class, result and declared parameters (void where there is none).
template <class F> struct OperationOf;
template <class C, class R> struct OperationOf<R (C::*)()> {
    using Class = C;
    using Result = R;
    using First = void;
    using Second = void;
};
template <class C, class R, class P> struct OperationOf<R (C::*)(P)> {
    using Class = C;
    using Result = R;
    using First = P;
    using Second = void;
};
template <class C, class R, class P, class Q> struct OperationOf<R (C::*)(P, Q)> {
    using Class = C;
    using Result = R;
    using First = P;
    using Second = Q;
};

template <class P>
inline constexpr bool isObjectParam =
    std::is_same_v<std::remove_cvref_t<P>, Transform> ||
    std::is_same_v<std::remove_cvref_t<P>, SceneObject> ||
    std::is_same_v<std::remove_cv_t<std::remove_pointer_t<P>>, Transform> ||
    std::is_same_v<std::remove_cv_t<std::remove_pointer_t<P>>, SceneObject> ||
    std::is_same_v<std::remove_cvref_t<P>, Ref<SceneObject>>;

template <class P>
inline constexpr bool isOptionalObjectParam = isObjectParam<P> &&
                                              (std::is_pointer_v<P> ||
                                               std::is_same_v<std::remove_cvref_t<P>, Ref<SceneObject>>);

/// The kind of argument a declared parameter takes.
template <class P> constexpr ArgKind argKindOf() {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_void_v<P>)
        return ArgKind::None;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, Vector3>)
        return ArgKind::Vector;
    else if constexpr (isObjectParam<P>)
        return ArgKind::Object;
    else {
        static_assert(std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>,
                      "an operation's parameters are int, float, bool, string, Vector3, a scene object or a "
                      "transform (by reference or pointer) or Ref<SceneObject>");
        return ArgKind::String;
    }
}

/// The value of an argument as the declared parameter P takes it. An object parameter taken by reference
/// needs an object (an empty one ends the call as a missing reference); one taken by pointer may be null.
template <class P> decltype(auto) argValue(const Arg& arg) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, std::string_view>)
        return std::string_view(std::get<std::string>(arg));
    else if constexpr (std::is_same_v<D, float>)
        return std::holds_alternative<int>(arg) ? static_cast<float>(std::get<int>(arg))
                                                : std::get<float>(arg);
    else if constexpr (std::is_same_v<D, Ref<SceneObject>>)
        return std::get<Ref<SceneObject>>(arg);
    else if constexpr (std::is_same_v<D, Transform>)
        return std::get<Ref<SceneObject>>(arg)->transform();
    else if constexpr (std::is_same_v<D, SceneObject>)
        return *std::get<Ref<SceneObject>>(arg);
    else if constexpr (std::is_pointer_v<D> &&
                       std::is_same_v<std::remove_cv_t<std::remove_pointer_t<D>>, Transform>) {
        SceneObject* o = std::get<Ref<SceneObject>>(arg).get();
        return static_cast<D>(o ? &o->transform() : nullptr);
    } else if constexpr (std::is_pointer_v<D>)
        return static_cast<D>(std::get<Ref<SceneObject>>(arg).get());
    else
        return std::get<D>(arg);
}

/// Calls the operation on `c` (a component of its class, or the scene object for its own operations).
template <auto Function, class Target> decltype(auto) callWith(Target& c, const Args& args) {
    using Op = OperationOf<decltype(Function)>;
    using C = typename Op::Class;
    using P = typename Op::First;
    using Q = typename Op::Second;
    if constexpr (std::is_void_v<P>)
        return (static_cast<C&>(c).*Function)();
    else if constexpr (std::is_void_v<Q>)
        return (static_cast<C&>(c).*Function)(argValue<P>(args.first));
    else
        return (static_cast<C&>(c).*Function)(argValue<P>(args.first), argValue<Q>(args.second));
}

// The arguments of a call by name live only as long as the call, while a routine's frame keeps its
// parameters across waits.
template <class P>
inline constexpr bool routineParamOk = std::is_void_v<P> ||
                                       (!std::is_reference_v<P> && !std::is_pointer_v<P> &&
                                        !std::is_same_v<std::remove_cv_t<P>, std::string_view>);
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

    /// A public operation with up to two arguments; one that returns a Routine starts as a routine.
    template <auto Function> ClassBuilder& operation(std::string name) {
        using Op = detail::OperationOf<decltype(Function)>;
        OperationInfo op;
        if (detail::operationName<Function>().empty()) detail::operationName<Function>() = name;
        op.name = std::move(name);
        op.arg = detail::argKindOf<typename Op::First>();
        op.arg2 = detail::argKindOf<typename Op::Second>();
        op.optionalObject[0] = detail::isOptionalObjectParam<typename Op::First>;
        op.optionalObject[1] = detail::isOptionalObjectParam<typename Op::Second>;
        if constexpr (std::is_same_v<typename Op::Class, SceneObject>) {
            op.invokeOnObject = [](SceneObject& o, const Args& args) { detail::callWith<Function>(o, args); };
        } else if constexpr (std::is_same_v<typename Op::Result, Routine>) {
            static_assert(
                detail::routineParamOk<typename Op::First> && detail::routineParamOk<typename Op::Second>,
                "a routine takes its arguments by value (std::string, not a reference, pointer or view; "
                "Ref<SceneObject> for an object)");
            op.isRoutine = true;
            op.make = [](Component& c, const Args& args) -> Routine {
                return detail::callWith<Function>(c, args);
            };
        } else {
            op.invoke = [](Component& c, const Args& args) { detail::callWith<Function>(c, args); };
        }
        return add(std::move(op));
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
            if (info_.hasFrame) info_.frameLoop = &loop<T, OnFrame>;
            if (info_.hasPhysicsStep) info_.physicsLoop = &loop<T, OnPhysicsStep>;
            using EventHandler = void (Component::*)(const Contact&);
            info_.hasContact = !std::is_same_v<decltype(&T::onContact), EventHandler>;
            info_.hasTrigger = !std::is_same_v<decltype(&T::onTriggerEntry), EventHandler> ||
                               !std::is_same_v<decltype(&T::onTriggerExit), EventHandler>;
            if constexpr (!std::is_same_v<T, Component>) Component::describe(*this);
        }
    }

  private:
    struct OnFrame {
        template <class T> static void call(T& c) { c.T::onFrame(); }
    };
    struct OnPhysicsStep {
        template <class T> static void call(T& c) { c.T::onPhysicsStep(); }
    };
    // A class's own loop: every component in it is exactly a T (made by this class's create or clone), so
    // the handler is called directly, without a virtual call, and inlined into the loop.
    template <class T, class Handler>
    static std::size_t loop(Component* const* components, std::size_t count, HandlerPass& pass) {
        for (std::size_t i = 0; i < count; ++i) {
            // Components and their objects lie apart in memory; both are fetched a few components ahead.
            if (i + 32 < count) __builtin_prefetch(components[i + 32]);
            if (i + 16 < count) __builtin_prefetch(components[i + 16]->object_);
            Component* c = components[i];
            // An earlier handler of the pass may have switched this one off or destroyed it. The three flags
            // are tested at once, with one branch rather than one each.
            if (!(c->active_ & c->started_ & !c->destroyed_)) continue;
            try {
                Handler::call(static_cast<T&>(*c));
            } catch (...) {
                pass.fault(pass.world, *c, std::current_exception());
            }
            if (pass.disturbed) return i + 1;
        }
        return count;
    }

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
        return add(std::move(f));
    }

    // A derived class's own field or operation of a name replaces its base class's (class_builder.cpp).
    ClassBuilder& add(FieldInfo field);
    ClassBuilder& add(OperationInfo op);

    ClassInfo& info_;
};

} // namespace host
