#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <string>

namespace host {
class WorldApi;
}

namespace app {

/// Writes the runner's events: one JSON object a line with "frame", "time" and "gameTime" first, then
/// "kind" and its own keys; or, for people, one readable line each.
class EventWriter {
  public:
    /// Silent: nothing is written (a listener still hears every event).
    enum class Form { JsonLines, Readable, Silent };
    using Listener = std::function<void(const nlohmann::ordered_json& event)>;

    EventWriter(std::FILE* out, Form form) : out_(out), form_(form) {}
    void setWorld(const host::WorldApi* world) { world_ = world; }
    /// Hears every event, as it is written, with its frame and times.
    void setListener(Listener listener) { listener_ = std::move(listener); }

    /// `body` holds "kind" and the event's keys.
    void emit(const nlohmann::ordered_json& body);

  private:
    [[nodiscard]] std::string readable(const nlohmann::ordered_json& event) const;

    std::FILE* out_;
    Form form_;
    const host::WorldApi* world_ = nullptr;
    Listener listener_;
};

/// Numbers that came from 32-bit floats, written in their shortest form (0.3, not 0.30000001192092896).
[[nodiscard]] nlohmann::ordered_json tidyNumbers(const nlohmann::json& value);
[[nodiscard]] nlohmann::ordered_json tidyNumbers(const nlohmann::ordered_json& value);

} // namespace app
