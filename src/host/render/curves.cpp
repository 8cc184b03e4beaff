/*
 * Evaluates keyed curves and colour gradients and converts them to and from JSON. Both types share
 * one evaluator, which takes the mixing function as a parameter, and one reader, which turns the
 * JSON into rows of numbers for each type to map onto its keys. The evaluator searches by
 * bisection, so keys must be in ascending time; the reader refuses rows that break this, while
 * keys set directly in code must keep to it themselves.
 */
#include "host/render/curves.h"

#include "host/meta/field_types.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>

namespace host {

namespace {
// The value at t of keys sorted by time: linear between keys, flat beyond the ends.
template <class V, class Lerp>
V evaluateKeys(const std::vector<std::pair<float, V>>& keys, float t, Lerp mix) {
    // No keys gives a value-initialized result, which is 0 for a curve.
    if (keys.empty()) return V{};
    // Written so that a NaN time takes the first key: no comparison with it holds, and the search below
    // would step before the first key.
    if (!(t > keys.front().first)) return keys.front().second;
    // With both ends handled, t lies strictly between the first and last times, so the search
    // finds a key and there is one before it.
    if (t >= keys.back().first) return keys.back().second;
    auto hi =
        std::lower_bound(keys.begin(), keys.end(), t, [](const auto& k, float v) { return k.first < v; });
    auto lo = hi - 1;
    // For keys (0, 10) and (2, 20) at t = 0.5, span is 2 and the fraction 0.25, giving 12.5 on a
    // curve.
    const float span = hi->first - lo->first;
    return mix(lo->second, hi->second, span > 0 ? (t - lo->first) / span : 0);
}
} // namespace

float Curve::evaluate(float t) const {
    return evaluateKeys(keys, t, [](float a, float b, float f) { return a + (b - a) * f; });
}

Color Gradient::evaluate(float t) const {
    return evaluateKeys(keys, t, [](Color a, Color b, float f) { return lerp(a, b, f); });
}

namespace {
// Reads {"KEY": [[numbers...], ...]} with keys in ascending order of their first number; a fault names the
// path down to the row or the number (".curve[2][1]").
bool readKeyed(FieldReader& r, const char* key, std::size_t minWidth, std::size_t maxWidth,
               const char* expected, std::vector<std::vector<float>>& rows) {
    simdjson::dom::object object;
    simdjson::dom::element keys;
    simdjson::dom::array list;
    // The object must hold this one key and nothing else.
    if (r.value().get_object().get(object) != simdjson::SUCCESS || object.size() != 1 ||
        object[key].get(keys) != simdjson::SUCCESS)
        return r.fail(expected);
    return r.readMember(key, keys, [&] {
        if (keys.get_array().get(list) != simdjson::SUCCESS) return r.fail("an array of keys");
        std::size_t i = 0;
        for (simdjson::dom::element item : list) {
            bool ok = r.readItem(i++, item, [&] {
                simdjson::dom::array numbers;
                if (item.get_array().get(numbers) != simdjson::SUCCESS || numbers.size() < minWidth ||
                    numbers.size() > maxWidth)
                    return r.fail(expected);
                std::vector<float> row(numbers.size());
                std::size_t k = 0;
                for (simdjson::dom::element n : numbers) {
                    if (!r.readItem(k, n, [&] { return detail::readNumber(r, n, row[k]); })) return false;
                    ++k;
                }
                // Equal times are allowed and make a step: with (0, 0), (1, 5), (1, 9), (2, 9) the
                // value at 1 is 5, and just after it is 9.
                if (!rows.empty() && row[0] < rows.back()[0])
                    return r.fail("keys in ascending order of time");
                rows.push_back(std::move(row));
                return true;
            });
            if (!ok) return false;
        }
        return true;
    });
}
} // namespace

bool FieldType<Curve>::read(FieldReader& r, Curve& curve) {
    std::vector<std::vector<float>> rows;
    // The rows are complete before the curve is touched, so a fault leaves its old keys in place.
    // An empty list is accepted and clears them.
    if (!readKeyed(r, "curve", 2, 2, "{\"curve\": [[t, v], ...]}", rows)) return false;
    curve.keys.clear();
    for (const auto& row : rows)
        curve.keys.emplace_back(row[0], row[1]);
    return true;
}

void FieldType<Curve>::dump(const Curve& curve, nlohmann::json& out) {
    nlohmann::json keys = nlohmann::json::array();
    for (auto [t, v] : curve.keys)
        keys.push_back({t, v});
    out = {{"curve", keys}};
}

bool FieldType<Gradient>::read(FieldReader& r, Gradient& gradient) {
    std::vector<std::vector<float>> rows;
    // Four numbers are a time and a colour without alpha, which then becomes 1; a fifth number
    // sets the alpha.
    if (!readKeyed(r, "gradient", 4, 5, "{\"gradient\": [[t, r, g, b, a], ...]}", rows)) return false;
    gradient.keys.clear();
    for (const auto& row : rows)
        gradient.keys.emplace_back(row[0], Color{row[1], row[2], row[3], row.size() > 4 ? row[4] : 1});
    return true;
}

void FieldType<Gradient>::dump(const Gradient& gradient, nlohmann::json& out) {
    nlohmann::json keys = nlohmann::json::array();
    // Alpha is written even when it is 1, so a row read with four numbers is dumped with five.
    for (const auto& [t, c] : gradient.keys)
        keys.push_back({t, c.r, c.g, c.b, c.a});
    out = {{"gradient", keys}};
}

} // namespace host
