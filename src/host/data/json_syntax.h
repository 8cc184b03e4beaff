#pragma once

#include <string>
#include <string_view>

namespace host {

/// For a text that the JSON parser refused: where it goes wrong and why, as "line L, column C: malformed
/// JSON (why)" (the byte where a parser reading from the start gives up; columns count bytes from 1; a NUL
/// byte outside a string and a number beyond what the parser holds, such as an integer past 64 bits, are
/// placed the same way), or "$: malformed JSON (parserMessage)" when nothing can be placed (a limit of the
/// parser's, such as nesting depth, rather than a fault of the text).
[[nodiscard]] std::string describeMalformedJson(std::string_view text, std::string_view parserMessage);

} // namespace host
