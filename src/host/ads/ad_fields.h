#pragma once

// Field types of the advertising controller's state, so that scene files, the runner's `set` and `dump`
// and template copies handle them like every other field.

#include "host/ads/ad_network.h"
#include "host/meta/field_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace host {

/// A span of time in seconds.
struct TimeSpan {
    double seconds = 0;
};

/// A point of the local clock (seconds since the epoch, with their fraction), or unset.
struct DateTime {
    std::optional<double> epochSeconds;
};

/// An advertisement slot: empty, or one advertisement of the network. Scene data can only empty it
/// (null); a dump shows its format, unit and state.
template <> struct FieldType<std::shared_ptr<Ad>> {
    static bool read(FieldReader& r, std::shared_ptr<Ad>& slot);
    static void dump(const std::shared_ptr<Ad>& slot, nlohmann::json& out);
};

/// A callback without arguments: dumped as whether it is set; scene data can only clear it (null).
template <> struct FieldType<std::function<void()>> {
    static bool read(FieldReader& r, std::function<void()>& callback);
    static void dump(const std::function<void()>& callback, nlohmann::json& out);
};

template <> struct FieldType<TimeSpan> {
    static bool read(FieldReader& r, TimeSpan& span);
    static void dump(const TimeSpan& span, nlohmann::json& out);
};

/// Dumped as local "YYYY-MM-DDTHH:MM:SS", or null when unset; read from the same form or null.
template <> struct FieldType<DateTime> {
    static bool read(FieldReader& r, DateTime& time);
    static void dump(const DateTime& time, nlohmann::json& out);
};

} // namespace host
