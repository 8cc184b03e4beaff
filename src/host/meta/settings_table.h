#pragma once

#include "host/meta/settings_record.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace host {

/// The settings records that the current scene declared, by name. A record stays alive while anything
/// refers to it, so clearing the table at a scene load takes nothing from objects kept across the load.
class SettingsTable {
  public:
    using Records = std::map<std::string, std::shared_ptr<const SettingsRecord>, std::less<>>;

    [[nodiscard]] std::shared_ptr<const SettingsRecord> find(std::string_view name) const {
        auto it = records_.find(name);
        return it == records_.end() ? nullptr : it->second;
    }
    [[nodiscard]] const Records& all() const { return records_; }
    /// Adds a loaded scene's records; a name already here takes the newer record.
    void add(const Records& records) {
        for (const auto& [name, record] : records)
            records_[name] = record;
    }
    void clear() { records_.clear(); }

  private:
    Records records_;
};

} // namespace host
