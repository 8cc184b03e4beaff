#pragma once

// The field-type templates by name only: what a header needs to declare how its own value type is read
// and dumped (a specialisation of FieldType or EnumNames), without the field types themselves
// (field_types.h), which only the files that describe classes or read fields need.

#include <nlohmann/json_fwd.hpp>

namespace host {

class FieldReader;
struct RefRemap;

/// How a field of type V is read from scene data, dumped and remapped in copies (field_types.h).
template <class V, class Enable = void> struct FieldType;

/// A name-to-value table for enum fields: specialise `EnumNames<E>::values` as an array of pairs.
template <class E> struct EnumNames;

} // namespace host
