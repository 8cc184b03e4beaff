#pragma once

#include "host/math/color.h"
#include "host/math/quaternion.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/meta/class_registry_fwd.h"
#include "host/meta/field_reader.h"
#include "host/meta/field_type_fwd.h"
#include "host/scene/ref.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// How field values are read from scene data and dumped. Only declarations and thin templates live here:
// the bodies that parse (simdjson) and write (nlohmann::json) JSON are in .cpp files, so that a component
// compiles without either library. A field type's `dump` writes into `out`.

namespace host {

// FieldType<V> (field_type_fwd.h) is specialised for every type a component field may have: `static bool
// read(FieldReader&, V&)`, `static void dump(const V&, nlohmann::json& out)`, and for types that hold
// references `remap` and `locate`.

void dumpObjectRef(HandleTable* table, HandleId id, nlohmann::json& out);
void dumpComponentRef(HandleTable* table, HandleId id, nlohmann::json& out);

namespace detail {
/// The one reader of numbers in scene data: any JSON number, which must be finite.
bool readNumber(FieldReader& r, simdjson::dom::element e, double& out);
/// A number for a 32-bit float: beyond its range it would become infinite.
bool readNumber(FieldReader& r, simdjson::dom::element e, float& out);
/// The index of the current value among `count` names; fails with the list of names.
bool readEnum(FieldReader& r, std::size_t count, const char* (*nameAt)(std::size_t), std::size_t& index);
void dumpName(const char* name, nlohmann::json& out);
void dumpInt(int value, nlohmann::json& out);
/// Reads the current value as an array into `list`: `resize` gives it the array's length, then
/// `readItem` reads each item as the current value.
bool readList(FieldReader& r, void* list, void (*resize)(void* list, std::size_t n),
              bool (*readItem)(FieldReader& r, void* list, std::size_t i));
/// Writes an array of `n` items, each written by `dumpItem`.
void dumpList(const void* list, std::size_t n,
              void (*dumpItem)(const void* list, std::size_t i, nlohmann::json& out), nlohmann::json& out);
} // namespace detail

template <> struct FieldType<bool> {
    static bool read(FieldReader& r, bool& v);
    static void dump(const bool& v, nlohmann::json& out);
};

template <> struct FieldType<int> {
    static bool read(FieldReader& r, int& v);
    static void dump(const int& v, nlohmann::json& out);
};

template <> struct FieldType<float> {
    static bool read(FieldReader& r, float& v);
    static void dump(const float& v, nlohmann::json& out);
};

template <> struct FieldType<double> {
    static bool read(FieldReader& r, double& v);
    static void dump(const double& v, nlohmann::json& out);
};

template <> struct FieldType<std::string> {
    static bool read(FieldReader& r, std::string& v);
    static void dump(const std::string& v, nlohmann::json& out);
};

/// Vectors are arrays of numbers.
template <> struct FieldType<Vector3> {
    static bool read(FieldReader& r, Vector3& v);
    static void dump(const Vector3& v, nlohmann::json& out);
};

template <> struct FieldType<Vector2> {
    static bool read(FieldReader& r, Vector2& v);
    static void dump(const Vector2& v, nlohmann::json& out);
};

/// Rotations are written as Euler angles in degrees.
template <> struct FieldType<Quaternion> {
    static bool read(FieldReader& r, Quaternion& q);
    static void dump(const Quaternion& q, nlohmann::json& out);
};

/// Colours are [r, g, b] or [r, g, b, a] with channels in 0..1.
template <> struct FieldType<Color> {
    static bool read(FieldReader& r, Color& c);
    static void dump(const Color& c, nlohmann::json& out);
};

/// Enums by name, from EnumNames<E>.
template <class E> struct FieldType<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(FieldReader& r, E& v) {
        std::size_t index = 0;
        if (!detail::readEnum(r, std::size(EnumNames<E>::values), &nameAt, index)) return false;
        v = EnumNames<E>::values[index].second;
        return true;
    }
    static void dump(const E& v, nlohmann::json& out) {
        for (const auto& [name, value] : EnumNames<E>::values)
            if (value == v) return detail::dumpName(name, out);
        detail::dumpInt(static_cast<int>(v), out);
    }

  private:
    static const char* nameAt(std::size_t i) { return EnumNames<E>::values[i].first; }
};

template <class T> struct FieldType<Ref<T>> {
    static bool read(FieldReader& r, Ref<T>& ref) {
        HandleTable* table = nullptr;
        HandleId id;
        bool ok;
        if constexpr (std::is_same_v<T, SceneObject>)
            ok = r.readObjectRef(table, id);
        else if constexpr (std::is_same_v<T, Component>)
            ok = r.readComponentRef(nullptr, table, id);
        else
            ok = r.readComponentRef(&classOf<T>(), table, id);
        if (ok) ref = Ref<T>(table, id);
        return ok;
    }
    static void dump(const Ref<T>& ref, nlohmann::json& out) {
        if constexpr (std::is_same_v<T, SceneObject>)
            dumpObjectRef(ref.table(), ref.id(), out);
        else
            dumpComponentRef(ref.table(), ref.id(), out);
    }
    static void remap(Ref<T>& ref, const RefRemap& m) {
        if (ref.isSet()) ref = Ref<T>(ref.table(), m.map(ref.id()));
    }
    static bool locate(const Ref<T>& ref, const void* address, std::string&) { return &ref == address; }
};

/// Lists are arrays of their items.
template <class V> struct FieldType<std::vector<V>> {
    static bool read(FieldReader& r, std::vector<V>& list) {
        std::vector<V> result;
        if (!detail::readList(r, &result, &resize, &readItem)) return false;
        list = std::move(result);
        return true;
    }
    static void dump(const std::vector<V>& list, nlohmann::json& out) {
        detail::dumpList(&list, list.size(), &dumpItem, out);
    }
    static void remap(std::vector<V>& list, const RefRemap& m) requires requires(V& v) {
        FieldType<V>::remap(v, m);
    }
    {
        for (V& v : list)
            FieldType<V>::remap(v, m);
    }
    static bool locate(const std::vector<V>& list, const void* address, std::string& where) requires
        requires(const V& v, std::string& w) {
        FieldType<V>::locate(v, address, w);
    }
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string inner;
            if (FieldType<V>::locate(list[i], address, inner)) {
                where = "[" + std::to_string(i) + "]" + inner;
                return true;
            }
        }
        return false;
    }

  private:
    static void resize(void* list, std::size_t n) { static_cast<std::vector<V>*>(list)->resize(n); }
    static bool readItem(FieldReader& r, void* list, std::size_t i) {
        return FieldType<V>::read(r, (*static_cast<std::vector<V>*>(list))[i]);
    }
    static void dumpItem(const void* list, std::size_t i, nlohmann::json& out) {
        FieldType<V>::dump((*static_cast<const std::vector<V>*>(list))[i], out);
    }
};

} // namespace host
