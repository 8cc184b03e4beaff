#pragma once

#include "host/scene/ref.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

// The value being read is simdjson's; readers that look at it include <simdjson.h> in their .cpp file.
namespace simdjson::dom {
class element;
} // namespace simdjson::dom

namespace host {

struct AudioClip;
struct Binding;
struct ClassInfo;
struct RecordInfo;
class SettingsRecord;

/// What a field type needs from the scene loader to read one JSON value: the value, errors at its JSON
/// path, and the resolution of references, clips and bindings.
class FieldReader {
  public:
    virtual ~FieldReader() = default;
    [[nodiscard]] virtual simdjson::dom::element value() const = 0;
    /// Records "expected WHAT" at the current path; returns false so that readers can `return fail(...)`.
    virtual bool fail(std::string_view expected) = 0;
    /// Records a fault in the current value in its own words; returns false.
    virtual bool error(std::string_view message) = 0;
    /// Reads `element` as the index-th item of the current value (its path gains "[index]").
    virtual bool readItem(std::size_t index, simdjson::dom::element element,
                          const std::function<bool()>& read) = 0;
    /// Reads `element` as the member `key` of the current value (its path gains ".key").
    virtual bool readMember(std::string_view key, simdjson::dom::element element,
                            const std::function<bool()>& read) = 0;
    /// {"settings": NAME}: the scene's declared record of that name, which must be of class `type`.
    virtual bool readSettings(const RecordInfo& type, std::shared_ptr<const SettingsRecord>& record) = 0;
    virtual bool readObjectRef(HandleTable*& table, HandleId& id) = 0;
    /// `type` null: a component of any class.
    virtual bool readComponentRef(const ClassInfo* type, HandleTable*& table, HandleId& id) = 0;
    virtual bool readClip(AudioClip& clip) = 0;
    virtual bool readBinding(Binding& binding) = 0;
    /// An animation event: a binding with its "time"; without a "target" it calls the object that holds
    /// the field.
    virtual bool readAnimationEvent(Binding& binding, float& time) = 0;
};

/// Maps handles inside a copied hierarchy to their counterparts in the copy.
struct RefRemap {
    std::function<HandleId(HandleId)> map; // returns the id itself when it is outside the copy
};

} // namespace host
