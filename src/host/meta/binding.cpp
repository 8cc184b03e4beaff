#include "host/meta/binding.h"

#include "host/meta/class_info.h"
#include "host/platform/log.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"

#include <nlohmann/json.hpp>

namespace host {

bool isSceneObjectOperation(std::string_view name, ArgKind& arg) {
    if (name == "SetActive") {
        arg = ArgKind::Bool;
        return true;
    }
    return false;
}

void Binding::invoke(World& world, const Arg& eventValue) const {
    SceneObject* object = target.get();
    if (!object) {
        world.log().write("missing reference: binding " + call + " has no target");
        return;
    }
    if (!type) {
        if (const bool* on = std::get_if<bool>(&arg)) object->setActive(*on);
        return;
    }
    Component* component = object->findComponent(*type);
    if (!component) {
        world.log().write("missing reference: binding " + call + " on '" + object->name() + "' finds no " +
                          type->name);
        return;
    }
    Arg value;
    if (!std::holds_alternative<std::monostate>(arg))
        value = arg;
    else if (op->arg != ArgKind::None && !convertArg(eventValue, op->arg, value)) {
        world.log().write("binding " + call + " on '" + object->name() + "' needs " + argKindName(op->arg) +
                          " and was given none");
        return;
    }
    world.invoke(*component, *op, value);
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
