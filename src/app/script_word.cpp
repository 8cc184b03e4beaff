/*
 * Writes and reads one word of a script line, quoting it as a JSON string only where the bare text
 * would not read back as the same word.
 */
#include "app/script_word.h"

#include <nlohmann/json.hpp>

namespace app {

std::string scriptWord(std::string_view text) {
    bool plain = !text.empty() && text.front() != '"' && text.front() != '#';
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) plain = false;
    // Invalid UTF-8 cannot be a JSON string either; preference keys are valid UTF-8.
    return plain ? std::string(text)
                 : nlohmann::json(std::string(text))
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> readScriptWord(std::string_view line, std::string_view& rest) {
    if (line.empty() || line.front() != '"') {
        const std::size_t end = line.find_first_of(" \t");
        rest = end == std::string_view::npos ? std::string_view() : line.substr(end);
        return std::string(line.substr(0, end));
    }
    // The closing quote: the first one not escaped.
    std::size_t i = 1;
    // A backslash skips the character after it: in "a\"b" 5 the scan ends at index 5 and `rest` is
    // " 5", its blank kept. A backslash at the very end carries i past the size, hence the >=
    // below.
    for (; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
    if (i >= line.size()) return std::nullopt;
    const auto parsed = nlohmann::json::parse(line.substr(0, i + 1), nullptr, false);
    if (!parsed.is_string()) return std::nullopt;
    rest = line.substr(i + 1);
    // "a"b is refused: a quoted word must end at a blank or at the end of the line.
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
    return parsed.get<std::string>();
}

} // namespace app
