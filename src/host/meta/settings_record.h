#pragma once

#include "host/meta/field_types.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace host {

namespace detail {
template <class M> struct RecordMemberOf;
template <class C, class V> struct RecordMemberOf<V C::*> {
    using Class = C;
    using Value = V;
};
} // namespace detail

/// A plain record of settings that is not a component: a trail's look, a widget's opacities. A scene file
/// declares shared records by name in its top-level "settings" list ({"type": T, "name": N, fields...}),
/// and fields refer to them with {"settings": N}; a record embedded in a component is written in place as
/// an object of its fields. Record classes register once with HOST_SETTINGS and describe their fields in
/// `static void describe(RecordBuilder&)`.
class SettingsRecord {
  public:
    virtual ~SettingsRecord() = default;
    /// The name a scene file declared the record under; empty for an embedded record.
    [[nodiscard]] const std::string& settingsName() const { return name_; }
    void setSettingsName(std::string name) { name_ = std::move(name); }

  protected:
    SettingsRecord() = default;
    SettingsRecord(const SettingsRecord&) = default;
    SettingsRecord& operator=(const SettingsRecord&) = default;

  private:
    std::string name_;
};

/// One field of a record class, reachable by name.
struct RecordField {
    std::string name;
    bool (*read)(FieldReader&, SettingsRecord&) = nullptr;
    void (*dump)(const SettingsRecord&, nlohmann::json& out) = nullptr;
};

/// The description of one record class.
struct RecordInfo {
    std::string name;
    std::vector<RecordField> fields;
    std::shared_ptr<SettingsRecord> (*create)() = nullptr;
    /// Copies every field value of `from` (of this class) into `to`.
    void (*assign)(SettingsRecord& to, const SettingsRecord& from) = nullptr;
    bool (*isInstance)(const SettingsRecord&) = nullptr;

    [[nodiscard]] const RecordField* findField(std::string_view fieldName) const;
    /// Every field by name, in declaration order.
    void dump(const SettingsRecord& record, nlohmann::json& out) const;
};

class RecordBuilder {
  public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}

    template <auto Member> RecordBuilder& field(std::string name) {
        using M = detail::RecordMemberOf<decltype(Member)>;
        using C = typename M::Class;
        using V = typename M::Value;
        RecordField f;
        f.name = std::move(name);
        f.read = [](FieldReader& r, SettingsRecord& record) {
            return FieldType<V>::read(r, static_cast<C&>(record).*Member);
        };
        f.dump = [](const SettingsRecord& record, nlohmann::json& out) {
            FieldType<V>::dump(static_cast<const C&>(record).*Member, out);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class T> void setClass() {
        static_assert(std::is_base_of_v<SettingsRecord, T>, "registered records derive from SettingsRecord");
        info_.create = []() -> std::shared_ptr<SettingsRecord> { return std::make_shared<T>(); };
        info_.assign = [](SettingsRecord& to, const SettingsRecord& from) {
            static_cast<T&>(to) = static_cast<const T&>(from);
        };
        info_.isInstance = [](const SettingsRecord& r) { return dynamic_cast<const T*>(&r) != nullptr; };
    }

  private:
    RecordInfo& info_;
};

/// Every record class by name, filled at start-up by HOST_SETTINGS and read-only once main() runs.
class SettingsRegistry {
  public:
    static SettingsRegistry& instance();

    [[nodiscard]] const RecordInfo* find(std::string_view name) const;
    [[nodiscard]] const RecordInfo* find(std::type_index type) const;

    template <class T> bool add(std::string name) {
        auto info = std::make_unique<RecordInfo>();
        info->name = std::move(name);
        RecordBuilder builder(*info);
        builder.setClass<T>();
        T::describe(builder);
        byType_[std::type_index(typeid(T))] = info.get();
        byName_[info->name] = std::move(info);
        return true;
    }

  private:
    std::map<std::string, std::unique_ptr<RecordInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, const RecordInfo*> byType_;
};

/// The registered description of T.
template <class T> const RecordInfo& recordInfoOf() {
    static const RecordInfo* info = SettingsRegistry::instance().find(std::type_index(typeid(T)));
    return *info;
}

/// A shared record that a scene file declared by name: {"settings": NAME} or null. The record lives as
/// long as anything refers to it, so a copy kept across scene loads keeps its settings. Using an empty one
/// ends the handler with a missing-reference line, as an empty Ref does.
template <class T> class SettingsRef {
  public:
    SettingsRef() = default;
    explicit SettingsRef(std::shared_ptr<const T> record) : record_(std::move(record)) {}

    [[nodiscard]] const T* get() const { return record_.get(); }
    explicit operator bool() const { return record_ != nullptr; }
    const T* operator->() const { return &**this; }
    const T& operator*() const {
        if (!record_) throw MissingReference{this, "settings record"};
        return *record_;
    }
    void reset() { record_.reset(); }

  private:
    std::shared_ptr<const T> record_;
};

namespace detail {
/// {"settings": NAME} or null (an empty `record`).
bool readSettingsRef(FieldReader& r, const RecordInfo& type, std::shared_ptr<const SettingsRecord>& record);
void dumpSettingsRef(const SettingsRecord* record, nlohmann::json& out);
/// An object of the record's fields, or {"settings": NAME} for a copy of a declared record; the record is
/// changed only when the whole value reads.
bool readEmbeddedRecord(FieldReader& r, const RecordInfo& type, SettingsRecord& record);
} // namespace detail

template <class T> struct FieldType<SettingsRef<T>> {
    static bool read(FieldReader& r, SettingsRef<T>& ref) {
        std::shared_ptr<const SettingsRecord> record;
        if (!detail::readSettingsRef(r, recordInfoOf<T>(), record)) return false;
        ref = SettingsRef<T>(std::static_pointer_cast<const T>(record));
        return true;
    }
    static void dump(const SettingsRef<T>& ref, nlohmann::json& out) {
        detail::dumpSettingsRef(ref.get(), out);
    }
    static bool locate(const SettingsRef<T>& ref, const void* address, std::string&) {
        return &ref == address;
    }
};

/// A record embedded in a component: an object of its fields (those left out keep their values), or
/// {"settings": NAME} for a copy of a declared record's values.
template <class R> struct FieldType<R, std::enable_if_t<std::is_base_of_v<SettingsRecord, R>>> {
    static bool read(FieldReader& r, R& record) {
        return detail::readEmbeddedRecord(r, recordInfoOf<R>(), record);
    }
    static void dump(const R& record, nlohmann::json& out) { recordInfoOf<R>().dump(record, out); }
};

} // namespace host

/// Registers a settings record class under its own name; place once in the class's .cpp file.
#define HOST_SETTINGS(Type)                                                                                  \
    namespace {                                                                                              \
    [[maybe_unused]] const bool registeredSettings_##Type =                                                  \
        ::host::SettingsRegistry::instance().add<Type>(#Type);                                               \
    }
