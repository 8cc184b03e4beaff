/*
 * Looks up registered record classes and moves their values to and from JSON. A RecordInfo
 * supplies the function pointers that create, assign and read a record, so the code here works on
 * SettingsRecord without knowing the concrete class. Shared records are resolved by the
 * FieldReader, while embedded ones are read field by field.
 */
#include "host/meta/settings_record.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

namespace host {

SettingsRegistry& SettingsRegistry::instance() {
    // Built on first use, so HOST_SETTINGS initialisers in any .cpp file can register before
    // main() whatever order they run in.
    static SettingsRegistry registry;
    return registry;
}

const RecordInfo* SettingsRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const RecordInfo* SettingsRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const RecordField* RecordInfo::findField(std::string_view fieldName) const {
    for (const RecordField& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

void RecordInfo::dump(const SettingsRecord& record, nlohmann::json& out) const {
    out = nlohmann::json::object();
    for (const RecordField& f : fields)
        f.dump(record, out[f.name]);
}

namespace detail {

bool readSettingsRef(FieldReader& r, const RecordInfo& type, std::shared_ptr<const SettingsRecord>& record) {
    if (r.value().is_null()) {
        record.reset();
        return true;
    }
    return r.readSettings(type, record);
}

void dumpSettingsRef(const SettingsRecord* record, nlohmann::json& out) {
    out = record ? nlohmann::json("settings:" + record->settingsName()) : nlohmann::json(nullptr);
}

bool readEmbeddedRecord(FieldReader& r, const RecordInfo& type, SettingsRecord& record) {
    simdjson::dom::object object;
    if (r.value().get_object().get(object) != simdjson::SUCCESS)
        return r.fail("an object of " + type.name + " fields or {\"settings\": NAME}");
    std::string_view named;
    // Only a lone "settings" member holding a string names a shared record; {"settings": "A",
    // "width": 2} is read as fields.
    if (object.size() == 1 && object["settings"].get_string().get(named) == simdjson::SUCCESS) {
        std::shared_ptr<const SettingsRecord> shared;
        if (!r.readSettings(type, shared)) return false;
        type.assign(record, *shared);
        return true;
    }
    const std::shared_ptr<SettingsRecord> read = type.create();
    // The working copy starts from the current values, so fields missing from the JSON keep them.
    type.assign(*read, record);
    for (auto member : object) {
        const RecordField* field = type.findField(member.key);
        const bool ok = r.readMember(member.key, member.value, [&] {
            // Tested inside the callback so that the error's path includes the unknown key.
            if (!field) return r.error("unknown field \"" + std::string(member.key) + "\" of " + type.name);
            return field->read(r, *read);
        });
        if (!ok) return false;
    }
    type.assign(record, *read);
    return true;
}

} // namespace detail

} // namespace host
