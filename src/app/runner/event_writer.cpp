/*
 * Stamps each event with the world's frame and times, hands it to the listener and then writes it
 * as one JSON line or as text for people. tidyNumbers() is a separate helper that callers apply to
 * values before they put them into an event; emit() doesn't apply it.
 */
#include "app/runner/event_writer.h"

#include "host/platform/number_text.h"
#include "host/scene/world_api.h"

#include <cmath>
#include <cstdlib>

namespace app {

namespace {
// Takes the float's shortest decimal text and reads it back as a double. For 0.1f the double is
// 0.10000000149011612; the text "0.1" turns it into the double 0.1, which JSON prints as 0.1.
double shortestFloat(double v) {
    if (v == 0) return 0.0; // -0 reads as 0: "-0.0" in an event only surprises its readers
    const float f = static_cast<float>(v);
    if (static_cast<double>(f) != v || !std::isfinite(f)) return v; // not a float's value: keep it
    return std::strtod(host::shortestText(f).c_str(), nullptr);
}

// Drops the noise of summed frame times: 0.30000000000000004 becomes 0.3.
double roundMicro(double seconds) {
    return std::round(seconds * 1e6) / 1e6;
}

// Paths, names and log lines may hold any bytes (a script line, a folder name); bytes that are not
// UTF-8 become U+FFFD, so that every line stays valid JSON.
std::string dumpJson(const nlohmann::ordered_json& value) {
    // An indent of -1 keeps the value on one line, and false leaves non-ASCII characters as UTF-8
    // instead of escaping them.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
} // namespace

// A plain json object keeps its keys sorted, so the ordered copy has them alphabetically, not in
// the order they were added.
nlohmann::ordered_json tidyNumbers(const nlohmann::json& value) {
    return tidyNumbers(nlohmann::ordered_json(value));
}

// Rebuilds arrays and objects recursively and keeps their order; integers, strings, booleans and
// null pass through unchanged.
nlohmann::ordered_json tidyNumbers(const nlohmann::ordered_json& value) {
    if (value.is_number_float()) return shortestFloat(value.get<double>());
    if (value.is_array()) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& v : value)
            out.push_back(tidyNumbers(v));
        return out;
    }
    if (value.is_object()) {
        // Keys of a JSON object are unique: appended in order, without a lookup each.
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        auto& entries = out.get_ref<nlohmann::ordered_json::object_t&>();
        for (auto it = value.begin(); it != value.end(); ++it)
            entries.emplace_back(it.key(), tidyNumbers(it.value()));
        return out;
    }
    return value;
}

void EventWriter::emit(const nlohmann::ordered_json& body) {
    nlohmann::ordered_json event;
    // Until setWorld() is called the frame and both times are 0. The stamps go in first because
    // ordered_json keeps insertion order.
    event["frame"] = world_ ? world_->time().frameCount() : 0;
    event["time"] = world_ ? roundMicro(world_->time().unscaledTime()) : 0.0;
    event["gameTime"] = world_ ? roundMicro(world_->time().time()) : 0.0;
    // A body key named like a stamp replaces its value in place.
    for (auto it = body.begin(); it != body.end(); ++it)
        event[it.key()] = it.value();
    // Comes before the Silent return, since a listener must hear events that are not written.
    if (listener_) listener_(event);
    if (form_ == Form::Silent) return;
    const std::string line = form_ == Form::JsonLines ? dumpJson(event) : readable(event);
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

std::string EventWriter::readable(const nlohmann::ordered_json& e) const {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%7.2fs  ", e["time"].get<double>());
    // The const operator[] needs an existing key, so each body must carry a "kind" string.
    const std::string kind = e["kind"];
    // A missing key or a value that is not a string reads as empty text instead of throwing.
    auto text = [&e](const char* key) {
        return e.contains(key) && e[key].is_string() ? e[key].get<std::string>() : std::string();
    };
    std::string line = stamp;
    if (kind == "log") return line + "log     " + text("text");
    if (kind == "audio")
        return line + "sound   " + text("event") + " '" + text("clip") + "' from " + text("source");
    if (kind == "scene")
        return line + "scene   " + text("name") + " loaded (build index " + dumpJson(e["buildIndex"]) + ")";
    if (kind == "url") return line + "web     " + text("url");
    if (kind == "quit") return line + "quit";
    if (kind == "ad") return line + "advert  " + text("event") + " " + text("format") + " " + text("unit");
    if (kind == "dump") {
        line += "object  " + text("path") +
                (e["activeInHierarchy"].get<bool>() ? " (active)" : " (inactive)") + " at " +
                dumpJson(e["position"]);
        for (const auto& c : e["components"])
            line += "\n           " + c["type"].get<std::string>() + " " + dumpJson(c["fields"]);
        return line;
    }
    nlohmann::ordered_json rest = e;
    rest.erase("frame");
    rest.erase("time");
    rest.erase("gameTime");
    rest.erase("kind");
    // Pads the kind to eight columns: a kind of five letters gets three spaces, one of eight or
    // more still gets one. The stamp's keys are removed above because the line already shows the
    // time.
    return line + kind + std::string(kind.size() < 8 ? 8 - kind.size() : 1, ' ') + dumpJson(rest);
}

} // namespace app
