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

/// The text with each number outside its strings that a double cannot hold replaced by one that it can and
/// that stays as far from an int: past the range (1e400) by 1e300, too near zero to be told from it (1e-400)
/// by 1e-300, each with its sign. A reader that refuses a whole text for one such number (the JSON parser
/// does) then reads the rest, and sees that number as out of range or as no whole number.
[[nodiscard]] std::string boundNumbersToDouble(std::string_view text);

} // namespace host
