/*
 * Converts the advertising state's slots, callbacks, time spans and dates between JSON and C++
 * values. A read changes its target only once the input is accepted; otherwise it returns through
 * r.fail() with the form it expected. A dump writes null for an empty slot and for a date that is
 * unset or cannot be converted. Slots and callbacks accept only null, so the dump of a set one
 * cannot be read back.
 */
#include "host/ads/ad_fields.h"

#include "host/meta/field_reader.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace host {

namespace {
bool isNull(FieldReader& r) {
    return r.value().is_null();
}
} // namespace

bool FieldType<std::shared_ptr<Ad>>::read(FieldReader& r, std::shared_ptr<Ad>& slot) {
    if (!isNull(r)) return r.fail("null (an advertisement slot can only be emptied)");
    slot.reset();
    return true;
}

void FieldType<std::shared_ptr<Ad>>::dump(const std::shared_ptr<Ad>& slot, nlohmann::json& out) {
    if (!slot) {
        out = nullptr;
        return;
    }
    out = nlohmann::json::object();
    out["format"] = adFormatName(slot->format());
    out["unit"] = slot->unitId();
    out["loaded"] = slot->isLoaded();
    out["destroyed"] = slot->isDestroyed();
}

bool FieldType<std::function<void()>>::read(FieldReader& r, std::function<void()>& callback) {
    if (!isNull(r)) return r.fail("null (a callback can only be cleared)");
    callback = nullptr;
    return true;
}

void FieldType<std::function<void()>>::dump(const std::function<void()>& callback, nlohmann::json& out) {
    out = static_cast<bool>(callback);
}

bool FieldType<TimeSpan>::read(FieldReader& r, TimeSpan& span) {
    double seconds;
    if (r.value().get_double().get(seconds) != simdjson::SUCCESS) return r.fail("a number of seconds");
    span.seconds = seconds;
    return true;
}

void FieldType<TimeSpan>::dump(const TimeSpan& span, nlohmann::json& out) {
    out = span.seconds;
}

bool FieldType<DateTime>::read(FieldReader& r, DateTime& time) {
    if (isNull(r)) {
        time.epochSeconds.reset();
        return true;
    }
    std::string_view text;
    std::tm tm{};
    // The view need not end in a zero byte, so sscanf gets a std::string copy. Six converted
    // numbers are required, so a date without a time is refused.
    if (r.value().get_string().get(text) != simdjson::SUCCESS ||
        std::sscanf(std::string(text).c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon,
                    &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
        return r.fail("null or a local date and time \"YYYY-MM-DDTHH:MM:SS\"");
    // std::tm counts years from 1900 and months from zero: "2024-03-05" gives 124 and 2. With
    // tm_isdst at -1, mktime works out whether daylight saving applies.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    time.epochSeconds = static_cast<double>(std::mktime(&tm));
    return true;
}

void FieldType<DateTime>::dump(const DateTime& time, nlohmann::json& out) {
    out = nullptr;
    if (!time.epochSeconds) return;
    // floor() keeps times before the epoch in the right second: -0.5 becomes -1, where a plain
    // cast would give 0.
    const auto seconds = static_cast<std::time_t>(std::floor(*time.epochSeconds));
    std::tm tm{};
    if (localtime_r(&seconds, &tm) == nullptr) return;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    out = text;
}

} // namespace host
