/*
 * Turns parsed JSON values into field values and field values back into JSON. Each read takes the
 * current value from the FieldReader, and a mismatch is reported through it and returned as false.
 * Arrays go item by item through the reader's readItem, so a nested read sees its own item as the
 * current value and faults carry its index. The untyped list and enum helpers do the JSON work for
 * the header's templates, which pass in function pointers for the parts that depend on the type.
 */
#include "host/meta/field_types.h"

#include "host/meta/class_info.h"
#include "host/scene/scene_object.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace host {

namespace {

// Accepts minCount to N numbers. Elements past the array's length keep what the caller put in
// `out`, so a caller that allows fewer than N must fill in defaults first.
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
        bool ok = r.readItem(i, e, [&] { return detail::readNumber(r, e, out[i]); });
        if (!ok) return false;
        ++i;
    }
    return true;
}

} // namespace

// ---- references and the helpers of the templates ----------------------------------------------------------

void dumpObjectRef(HandleTable* table, HandleId id, nlohmann::json& out) {
    // An unset reference and one whose handle no longer resolves both come out as null. The cast
    // is unchecked, so `id` must belong to a scene object.
    auto* object = table ? static_cast<SceneObject*>(table->get(id)) : nullptr;
    out = object ? nlohmann::json(object->path()) : nlohmann::json(nullptr);
}

void dumpComponentRef(HandleTable* table, HandleId id, nlohmann::json& out) {
    auto* component = table ? static_cast<Component*>(table->get(id)) : nullptr;
    if (!component) {
        out = nullptr;
        return;
    }
    out = component->object().path() + "#" + component->classInfo().name;
}

namespace detail {

// Covers the three forms in which simdjson holds a number: 9223372036854775808, one past the
// signed 64-bit maximum, is taken by the unsigned branch.
bool readNumber(FieldReader& r, simdjson::dom::element e, double& out) {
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

// Reads through a double so that the range is checked before narrowing: 1e39 is finite as a double
// but above the float maximum of about 3.4e38, so it is refused and `out` stays as it was.
bool readNumber(FieldReader& r, simdjson::dom::element e, float& out) {
    double d = 0;
    if (!readNumber(r, e, d)) return false;
    if (std::abs(d) > std::numeric_limits<float>::max())
        return r.fail("a number within the range of a float");
    out = static_cast<float>(d);
    return true;
}

// Names match exactly, including case, and the first match wins. A value that is not a string ends
// in the same failure as an unknown name, and `index` is then left alone.
bool readEnum(FieldReader& r, std::size_t count, const char* (*nameAt)(std::size_t), std::size_t& index) {
    std::string_view s;
    if (r.value().get_string().get(s) == simdjson::SUCCESS)
        for (std::size_t i = 0; i < count; ++i)
            if (s == nameAt(i)) {
                index = i;
                return true;
            }
    std::string expected = "one of";
    for (std::size_t i = 0; i < count; ++i)
        expected += std::string(" \"") + nameAt(i) + "\"";
    return r.fail(expected);
}

void dumpName(const char* name, nlohmann::json& out) {
    out = name;
}

void dumpInt(int value, nlohmann::json& out) {
    out = value;
}

bool readList(FieldReader& r, void* list, void (*resize)(void*, std::size_t),
              bool (*readItem)(FieldReader&, void*, std::size_t)) {
    simdjson::dom::array array;
    if (r.value().get_array().get(array) != simdjson::SUCCESS) return r.fail("an array");
    // Sized before any item is read, because the item callback writes into slot i of the list.
    resize(list, array.size());
    std::size_t i = 0;
    for (simdjson::dom::element e : array) {
        // The reader makes `e` the current value first; the callback, the `readItem` parameter,
        // then finds it through r.value(). Items before a failing one stay written, which is why
        // the vector template reads into a temporary.
        if (!r.readItem(i, e, [&] { return readItem(r, list, i); })) return false;
        ++i;
    }
    return true;
}

void dumpList(const void* list, std::size_t n, void (*dumpItem)(const void*, std::size_t, nlohmann::json&),
              nlohmann::json& out) {
    // Set to an array before the loop so that an empty list is written as [] and not as null.
    out = nlohmann::json::array();
    for (std::size_t i = 0; i < n; ++i) {
        nlohmann::json item;
        dumpItem(list, i, item);
        out.push_back(std::move(item));
    }
}

} // namespace detail

// ---- plain values -----------------------------------------------------------------------------------------

bool FieldType<bool>::read(FieldReader& r, bool& v) {
    if (r.value().get_bool().get(v) != simdjson::SUCCESS) return r.fail("true or false");
    return true;
}
void FieldType<bool>::dump(const bool& v, nlohmann::json& out) {
    out = v;
}

bool FieldType<int>::read(FieldReader& r, int& v) {
    std::int64_t i;
    // The range is checked while the value is still 64 bits wide: 2147483648 would not survive the
    // cast to a 32-bit int. A number written as 1.0 fails too, since simdjson holds it as a
    // double.
    if (r.value().get_int64().get(i) != simdjson::SUCCESS || i < std::numeric_limits<int>::min() ||
        i > std::numeric_limits<int>::max())
        return r.fail("an integer");
    v = static_cast<int>(i);
    return true;
}
void FieldType<int>::dump(const int& v, nlohmann::json& out) {
    out = v;
}

bool FieldType<float>::read(FieldReader& r, float& v) {
    return detail::readNumber(r, r.value(), v);
}
void FieldType<float>::dump(const float& v, nlohmann::json& out) {
    out = v;
}

bool FieldType<double>::read(FieldReader& r, double& v) {
    return detail::readNumber(r, r.value(), v);
}
void FieldType<double>::dump(const double& v, nlohmann::json& out) {
    out = v;
}

bool FieldType<std::string>::read(FieldReader& r, std::string& v) {
    std::string_view s;
    if (r.value().get_string().get(s) != simdjson::SUCCESS) return r.fail("a string");
    // Copies the text, because `s` only views memory owned by the simdjson parser.
    v.assign(s);
    return true;
}
void FieldType<std::string>::dump(const std::string& v, nlohmann::json& out) {
    out = v;
}

bool FieldType<Vector3>::read(FieldReader& r, Vector3& v) {
    std::array<float, 3> n{};
    // Read into a local array so that a bad third number does not leave the vector half changed.
    if (!readNumbers<3>(r, n)) return false;
    v = {n[0], n[1], n[2]};
    return true;
}
void FieldType<Vector3>::dump(const Vector3& v, nlohmann::json& out) {
    out = nlohmann::json::array({v.x, v.y, v.z});
}

bool FieldType<Vector2>::read(FieldReader& r, Vector2& v) {
    std::array<float, 2> n{};
    if (!readNumbers<2>(r, n)) return false;
    v = {n[0], n[1]};
    return true;
}
void FieldType<Vector2>::dump(const Vector2& v, nlohmann::json& out) {
    out = nlohmann::json::array({v.x, v.y});
}

bool FieldType<Quaternion>::read(FieldReader& r, Quaternion& q) {
    Vector3 e;
    if (!FieldType<Vector3>::read(r, e)) return false;
    q = Quaternion::fromEuler(e);
    return true;
}
void FieldType<Quaternion>::dump(const Quaternion& q, nlohmann::json& out) {
    // Several sets of Euler angles can describe one rotation, so the angles written may differ
    // from those read.
    FieldType<Vector3>::dump(q.toEuler(), out);
}

bool FieldType<Color>::read(FieldReader& r, Color& c) {
    // The defaults matter only for alpha: [1, 0.5, 0] leaves n[3] at 1 and gives an opaque colour.
    std::array<float, 4> n{0, 0, 0, 1};
    if (!readNumbers<4>(r, n, 3)) return false;
    c = {n[0], n[1], n[2], n[3]};
    return true;
}
void FieldType<Color>::dump(const Color& c, nlohmann::json& out) {
    out = nlohmann::json::array({c.r, c.g, c.b, c.a});
}

// ---- the field table --------------------------------------------------------------------------------------

nlohmann::json FieldDump::operator()(const void* member) const {
    nlohmann::json out;
    write(member, out);
    return out;
}

} // namespace host
