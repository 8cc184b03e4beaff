/*
 * Turns a call written as "Type.Operation" into a class and an operation, ties it to a target
 * object and later runs it. resolveCall has to succeed before aim, which reads the type it set,
 * and invoke uses the results of both without checking them again. No component pointer is kept:
 * invoke looks the component up on the target at every run, so a missing one ends in a log line.
 * The FieldType functions at the end remap, locate and print the references and arguments a
 * binding holds.
 */
#include "host/meta/binding.h"

#include "host/meta/class_info.h"
#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"

#include <nlohmann/json.hpp>

namespace host {

// With no dot, find gives npos and the whole text counts as the type. The result points into
// `call`, whose text must outlive it.
std::string_view typeNameOf(std::string_view call) {
    return call.substr(0, call.find('.'));
}

BindingFault resolveCall(std::string_view call, Binding& binding) {
    const std::size_t dot = call.find('.');
    binding.call.assign(call);
    binding.type = ClassRegistry::instance().findCallable(typeNameOf(call));
    if (!binding.type) return BindingFault::UnknownType;
    // Only the first dot splits: "Door.Open.Fast" looks up "Open.Fast" on Door. The type is
    // checked first, so a known type without a dot gives UnknownOperation.
    binding.op = dot == std::string_view::npos ? nullptr : binding.type->findOperation(call.substr(dot + 1));
    if (!binding.op) return BindingFault::UnknownOperation;
    return BindingFault::None;
}

BindingFault aim(Binding& binding, SceneObject& target) {
    if (!binding.type->isSceneObject && !target.findComponent(*binding.type))
        return BindingFault::NoComponent;
    binding.target = Ref<SceneObject>(&target);
    return BindingFault::None;
}

void Binding::invoke(WorldApi& world, const Arg& eventValue) const {
    SceneObject* object = target.get();
    if (!object) {
        world.log().write("missing reference: binding " + call + " has no target");
        return;
    }
    Component* component = nullptr;
    if (!op->invokeOnObject) {
        component = object->findComponent(*type);
        if (!component) {
            world.log().write("missing reference: binding " + call + " on '" + object->name() +
                              "' finds no " + type->name);
            return;
        }
    }
    Args values{arg, arg2};
    // The event's value stands in only for an empty first argument. It goes into the local copy,
    // so the binding stays empty and the next event supplies its own value.
    if (std::holds_alternative<std::monostate>(arg) && op->arg != ArgKind::None &&
        !convertArg(eventValue, op->arg, values.first)) {
        world.log().write("binding " + call + " on '" + object->name() + "' needs " + argKindName(op->arg) +
                          " and was given none");
        return;
    }
    // Has to run after the event value is filled in, since that value may itself be an empty
    // object reference.
    for (int i = 0; i < op->arity(); ++i)
        if (const auto* ref = std::get_if<Ref<SceneObject>>(&values[i]);
            ref && !ref->get() && !op->optionalObject[i]) {
            world.log().write("missing reference: binding " + call + " on '" + object->name() +
                              "' has no object for argument " + std::to_string(i + 1));
            return;
        }
    if (component)
        world.invoke(*component, *op, values);
    else
        op->invokeOnObject(*object, values);
}

namespace {
void dumpArg(const Arg& arg, nlohmann::json& out) {
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // An empty argument matches no branch and leaves `out` as it was, which keeps the null
            // placeholders of "args".
            if constexpr (std::is_same_v<V, Ref<SceneObject>>)
                FieldType<Ref<SceneObject>>::dump(v, out);
            else if constexpr (std::is_same_v<V, Vector3>)
                out = nlohmann::json::array({v.x, v.y, v.z});
            else if constexpr (!std::is_same_v<V, std::monostate>)
                out = v;
        },
        arg);
}
} // namespace

void FieldType<Binding>::remap(Binding& b, const RefRemap& m) {
    FieldType<Ref<SceneObject>>::remap(b.target, m);
    for (Arg* a : {&b.arg, &b.arg2})
        if (auto* ref = std::get_if<Ref<SceneObject>>(a)) FieldType<Ref<SceneObject>>::remap(*ref, m);
}

bool FieldType<Binding>::locate(const Binding& b, const void* address, std::string& where) {
    if (&b.target == address) return true;
    // get_if gives null for an argument that holds no object, so only real references are compared
    // with the address.
    for (const Arg* a : {&b.arg, &b.arg2})
        if (const auto* ref = std::get_if<Ref<SceneObject>>(a); ref == address) {
            where = a == &b.arg ? ".arg" : ".arg2";
            return true;
        }
    return false;
}

void FieldType<Binding>::dump(const Binding& b, nlohmann::json& out) {
    nlohmann::json target;
    FieldType<Ref<SceneObject>>::dump(b.target, target);
    out = {{"target", std::move(target)}, {"call", b.call}};
    // The second argument decides the form: with it empty, a first argument of 1 prints as "arg":
    // 1; with only the second set to 2, "args" is [null, 2].
    if (std::holds_alternative<std::monostate>(b.arg2)) {
        if (!std::holds_alternative<std::monostate>(b.arg)) dumpArg(b.arg, out["arg"]);
        return;
    }
    nlohmann::json args = nlohmann::json::array({nullptr, nullptr});
    dumpArg(b.arg, args[0]);
    dumpArg(b.arg2, args[1]);
    out["args"] = std::move(args);
}

} // namespace host
