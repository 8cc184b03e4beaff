#pragma once

#include "host/math/color.h"
#include "host/meta/field_type_fwd.h"

#include <utility>
#include <vector>

namespace host {

/// A curve through keys (t, v), linear between keys and flat beyond the ends: {"curve": [[t, v], ...]}.
struct Curve {
    std::vector<std::pair<float, float>> keys;
    [[nodiscard]] float evaluate(float t) const;
    [[nodiscard]] bool empty() const { return keys.empty(); }
};

/// Colours over 0..1: {"gradient": [[t, r, g, b, a], ...]} (alpha optional).
struct Gradient {
    std::vector<std::pair<float, Color>> keys;
    [[nodiscard]] Color evaluate(float t) const;
};

template <> struct FieldType<Curve> {
    static bool read(FieldReader& r, Curve& curve);
    static void dump(const Curve& curve, nlohmann::json& out);
};

template <> struct FieldType<Gradient> {
    static bool read(FieldReader& r, Gradient& gradient);
    static void dump(const Gradient& gradient, nlohmann::json& out);
};

} // namespace host
