/*
 * Switches a marker object on and off after bool fields of another component, chosen by name in
 * the scene data. onStart turns the names into field descriptions, and onFrame reads the live
 * values through them. Changing `component` or `flags` after the start therefore has no effect.
 */
#include "host/ui/flag_marker.h"

#include "host/meta/class_registry.h"
#include "host/platform/log.h"
#include "host/scene/world_api.h"

#include <nlohmann/json.hpp>

namespace host {

HOST_COMPONENT(FlagMarker)

void FlagMarker::describe(ClassBuilder& c) {
    c.field<&FlagMarker::source>("source");
    c.field<&FlagMarker::component>("component");
    c.field<&FlagMarker::flags>("flags");
    c.field<&FlagMarker::marker>("marker");
}

void FlagMarker::onStart() {
    fields_.clear();
    type_ = ClassRegistry::instance().find(component);
    for (const std::string& name : flags) {
        const FieldInfo* field = type_ ? type_->findField(name) : nullptr;
        if (field)
            fields_.push_back(field);
        else
            world().log().write("FlagMarker on '" + object().path() + "': " + component + "." + name +
                                " is no field");
    }
}

// The component is looked up again each frame, so one added or removed later is followed; with
// none, the marker goes off. `source` and `marker` must both be set.
void FlagMarker::onFrame() {
    SceneObject& watched = *source;
    Component* holder = type_ ? watched.findComponent(*type_) : nullptr;
    bool on = false;
    for (const FieldInfo* field : fields_) {
        if (!holder || on) break;
        nlohmann::json value;
        // The value is read through JSON because its type is known only at run time. Anything but
        // a boolean counts as false, since get<bool>() would throw on it.
        field->dump.write(field->access(*holder), value);
        on = value.is_boolean() && value.get<bool>();
    }
    if (marker->activeSelf() != on) marker->setActive(on);
}

} // namespace host
