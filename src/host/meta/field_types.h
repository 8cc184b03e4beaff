#pragma once

#include "host/math/color.h"
#include "host/math/quaternion.h"
#include "host/math/vector2.h"
#include "host/math/vector3.h"
#include "host/meta/class_registry_fwd.h"
#include "host/meta/field_reader.h"
#include "host/scene/ref.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace host {

/// How a field of type V is read from scene data, dumped and remapped in copies. Specialised for every
/// type a component field may have.
template <class V, class Enable = void> struct FieldType;

/// A name-to-value table for enum fields: specialise `EnumNames<E>::values` as an array of pairs.
template <class E> struct EnumNames;

nlohmann::json dumpObjectRef(HandleTable* table, HandleId id);
nlohmann::json dumpComponentRef(HandleTable* table, HandleId id);

namespace detail {
/// The one reader of numbers in scene data: any JSON number that is finite (simdjson refuses the rest).
inline bool readNumber(FieldReader& r, simdjson::dom::element e, double& out) {
    std::int64_t i = 0;
    std::uint64_t u = 0;
    if (e.get_int64().get(i) == simdjson::SUCCESS)
        out = static_cast<double>(i);
    else if (e.get_uint64().get(u) == simdjson::SUCCESS)
        out = static_cast<double>(u);
    else if (e.get_double().get(out) != simdjson::SUCCESS)
        return r.fail("a number");
    if (!std::isfinite(out)) return r.fail("a finite number");
    return true;
}

/// A number for a 32-bit float: beyond its range it would become infinite.
inline bool readNumber(FieldReader& r, simdjson::dom::element e, float& out) {
    double d = 0;
    if (!readNumber(r, e, d)) return false;
    if (std::abs(d) > std::numeric_limits<float>::max())
        return r.fail("a number within the range of a float");
    out = static_cast<float>(d);
    return true;
}

template <std::size_t N>
bool readNumbers(FieldReader& r, std::array<float, N>& out, std::size_t minCount = N) {
    simdjson::dom::array array;
    const char* expected = N == 2   ? "an array of 2 numbers"
                           : N == 3 ? "an array of 3 numbers"
                                    : "an array of 3 or 4 numbers";
    if (r.value().get_array().get(array) != simdjson::SUCCESS) return r.fail(expected);
    std::size_t n = array.size();
    if (n < minCount || n > N) return r.fail(expected);
    std::size_t i = 0;
    for (simdjson::dom::element e : array) {
        bool ok = r.readItem(i, e, [&] { return readNumber(r, e, out[i]); });
        if (!ok) return false;
        ++i;
    }
    return true;
}
} // namespace detail

template <> struct FieldType<bool> {
    static bool read(FieldReader& r, bool& v) {
        if (r.value().get_bool().get(v) != simdjson::SUCCESS) return r.fail("true or false");
        return true;
    }
    static nlohmann::json dump(const bool& v) { return v; }
};

template <> struct FieldType<int> {
    static bool read(FieldReader& r, int& v) {
        std::int64_t i;
        if (r.value().get_int64().get(i) != simdjson::SUCCESS || i < std::numeric_limits<int>::min() ||
            i > std::numeric_limits<int>::max())
            return r.fail("an integer");
        v = static_cast<int>(i);
        return true;
    }
    static nlohmann::json dump(const int& v) { return v; }
};

template <> struct FieldType<float> {
    static bool read(FieldReader& r, float& v) { return detail::readNumber(r, r.value(), v); }
    static nlohmann::json dump(const float& v) { return v; }
};

template <> struct FieldType<double> {
    static bool read(FieldReader& r, double& v) { return detail::readNumber(r, r.value(), v); }
    static nlohmann::json dump(const double& v) { return v; }
};

template <> struct FieldType<std::string> {
    static bool read(FieldReader& r, std::string& v) {
        std::string_view s;
        if (r.value().get_string().get(s) != simdjson::SUCCESS) return r.fail("a string");
        v.assign(s);
        return true;
    }
    static nlohmann::json dump(const std::string& v) { return v; }
};

template <> struct FieldType<Vector3> {
    static bool read(FieldReader& r, Vector3& v) {
        std::array<float, 3> n{};
        if (!detail::readNumbers<3>(r, n)) return false;
        v = {n[0], n[1], n[2]};
        return true;
    }
    static nlohmann::json dump(const Vector3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }
};

template <> struct FieldType<Vector2> {
    static bool read(FieldReader& r, Vector2& v) {
        std::array<float, 2> n{};
        if (!detail::readNumbers<2>(r, n)) return false;
        v = {n[0], n[1]};
        return true;
    }
    static nlohmann::json dump(const Vector2& v) { return nlohmann::json::array({v.x, v.y}); }
};

/// Rotations are written as Euler angles in degrees.
template <> struct FieldType<Quaternion> {
    static bool read(FieldReader& r, Quaternion& q) {
        Vector3 e;
        if (!FieldType<Vector3>::read(r, e)) return false;
        q = Quaternion::fromEuler(e);
        return true;
    }
    static nlohmann::json dump(const Quaternion& q) { return FieldType<Vector3>::dump(q.toEuler()); }
};

/// Colours are [r, g, b] or [r, g, b, a] with channels in 0..1.
template <> struct FieldType<Color> {
    static bool read(FieldReader& r, Color& c) {
        std::array<float, 4> n{0, 0, 0, 1};
        if (!detail::readNumbers<4>(r, n, 3)) return false;
        c = {n[0], n[1], n[2], n[3]};
        return true;
    }
    static nlohmann::json dump(const Color& c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }
};

template <class E> struct FieldType<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool read(FieldReader& r, E& v) {
        std::string_view s;
        if (r.value().get_string().get(s) == simdjson::SUCCESS)
            for (const auto& [name, value] : EnumNames<E>::values)
                if (s == name) {
                    v = value;
                    return true;
                }
        std::string expected = "one of";
        for (const auto& [name, value] : EnumNames<E>::values)
            expected += std::string(" \"") + name + "\"";
        return r.fail(expected);
    }
    static nlohmann::json dump(const E& v) {
        for (const auto& [name, value] : EnumNames<E>::values)
            if (value == v) return name;
        return static_cast<int>(v);
    }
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
    static nlohmann::json dump(const Ref<T>& ref) {
        if constexpr (std::is_same_v<T, SceneObject>)
            return dumpObjectRef(ref.table(), ref.id());
        else
            return dumpComponentRef(ref.table(), ref.id());
    }
    static void remap(Ref<T>& ref, const RefRemap& m) {
        if (ref.isSet()) ref = Ref<T>(ref.table(), m.map(ref.id()));
    }
    static bool locate(const Ref<T>& ref, const void* address, std::string&) { return &ref == address; }
};

template <class V> struct FieldType<std::vector<V>> {
    static bool read(FieldReader& r, std::vector<V>& list) {
        simdjson::dom::array array;
        if (r.value().get_array().get(array) != simdjson::SUCCESS) return r.fail("an array");
        std::vector<V> result(array.size());
        std::size_t i = 0;
        for (simdjson::dom::element e : array) {
            if (!r.readItem(i, e, [&] { return FieldType<V>::read(r, result[i]); })) return false;
            ++i;
        }
        list = std::move(result);
        return true;
    }
    static nlohmann::json dump(const std::vector<V>& list) {
        nlohmann::json out = nlohmann::json::array();
        for (const V& v : list)
            out.push_back(FieldType<V>::dump(v));
        return out;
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
};

} // namespace host
