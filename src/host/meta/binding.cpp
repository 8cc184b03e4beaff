#include "host/meta/binding.h"

#include "host/meta/class_info.h"
#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <nlohmann/json.hpp>

namespace host {

std::string_view typeNameOf(std::string_view call) {
    return call.substr(0, call.find('.'));
}

BindingFault resolveCall(std::string_view call, Binding& binding) {
    const std::size_t dot = call.find('.');
    binding.call.assign(call);
    binding.type = ClassRegistry::instance().findCallable(typeNameOf(call));
    if (!binding.type) return BindingFault::UnknownType;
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

void Binding::invoke(World& world, const Arg& eventValue) const {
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
    Arg value;
    if (!std::holds_alternative<std::monostate>(arg))
        value = arg;
    else if (op->arg != ArgKind::None && !convertArg(eventValue, op->arg, value)) {
        world.log().write("binding " + call + " on '" + object->name() + "' needs " + argKindName(op->arg) +
                          " and was given none");
        return;
    }
    if (component)
        world.invoke(*component, *op, value);
    else
        op->invokeOnObject(*object, value);
}

void FieldType<Binding>::dump(const Binding& b, nlohmann::json& out) {
    nlohmann::json target;
    FieldType<Ref<SceneObject>>::dump(b.target, target);
    out = {{"target", std::move(target)}, {"call", b.call}};
    std::visit(
        [&out](const auto& v) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) out["arg"] = v;
        },
        b.arg);
}

} // namespace host
