#pragma once

#include <string>
#include <string_view>

namespace host {

/// For a text that the JSON parser refused: where it goes wrong and why, as "line L, column C: malformed
/// JSON (why)" (the byte where a parser reading from the start gives up; columns count bytes from 1), or "$:
/// malformed JSON (parserMessage)" when no syntax error can be placed (a limit of the parser's rather than a
/// fault of the text's form).
[[nodiscard]] std::string describeMalformedJson(std::string_view text, std::string_view parserMessage);

} // namespace host
