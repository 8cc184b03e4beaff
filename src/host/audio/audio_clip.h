#pragma once

#include "host/meta/field_type_fwd.h"

#include <string>

namespace host {

/// A sound by name: one built into the program or a file under the data folder's sounds/.
struct AudioClip {
    std::string name;
    [[nodiscard]] bool empty() const { return name.empty(); }
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

/// Clips are written {"clip": NAME}, or null for none.
template <> struct FieldType<AudioClip> {
    static bool read(FieldReader& r, AudioClip& clip);
    static void dump(const AudioClip& clip, nlohmann::json& out);
};

} // namespace host
