#include "host/meta/settings_record.h"

namespace host {

SettingsRegistry& SettingsRegistry::instance() {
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

nlohmann::json RecordInfo::dump(const SettingsRecord& record) const {
    nlohmann::json out = nlohmann::json::object();
    for (const RecordField& f : fields)
        out[f.name] = f.dump(record);
    return out;
}

} // namespace host
