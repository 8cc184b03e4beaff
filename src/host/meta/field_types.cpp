#include "host/meta/field_types.h"

#include "host/meta/class_info.h"
#include "host/scene/scene_object.h"

namespace host {

nlohmann::json dumpObjectRef(HandleTable* table, HandleId id) {
    auto* object = table ? static_cast<SceneObject*>(table->get(id)) : nullptr;
    return object ? nlohmann::json(object->path()) : nlohmann::json(nullptr);
}

nlohmann::json dumpComponentRef(HandleTable* table, HandleId id) {
    auto* component = table ? static_cast<Component*>(table->get(id)) : nullptr;
    if (!component) return nullptr;
    return component->object().path() + "#" + component->classInfo().name;
}

} // namespace host
