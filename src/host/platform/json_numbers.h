#pragma once

// Numbers in JSON text as it stands, before any parser reads it: the scene loader places the numbers its
// parser cannot hold, and the preferences reader keeps one such number from making a whole file unreadable.

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

/// Walks a JSON text outside its strings: calls number(offset, token) for each number token and other(offset)
/// for each other byte there, until one of them returns false.
template <class Number, class Other>
void walkJsonOutsideStrings(std::string_view text, Number number, Other other) {
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t end = text.find_first_not_of("+-.eE0123456789", i);
            const std::string_view token = text.substr(i, end == std::string_view::npos ? end : end - i);
            if (!number(i, token)) return;
            i += token.size();
            continue;
        }
        if (!other(i)) return;
        ++i;
    }
}

/// The text with each number outside its strings that a double cannot hold replaced by one that it can and
/// that stays as far from an int: past the range (1e400) by 1e300, too near zero to be told from it (1e-400)
/// by 1e-300, each with its sign. A reader that refuses a whole text for one such number (the JSON parser
/// does) then reads the rest, and sees that number as out of range or as no whole number.
[[nodiscard]] std::string boundNumbersToDouble(std::string_view text);

} // namespace host
