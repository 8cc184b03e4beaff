#include "host/data/json_syntax.h"

#include "host/platform/json_numbers.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>

namespace host {

namespace {

// Builds nothing: only finds the first syntax error and its byte offset.
struct FindSyntaxError final : nlohmann::json::json_sax_t {
    std::optional<std::size_t> offset; // of the byte where the parser gave up
    std::string what;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e) override {
        // `position` counts the bytes read, through the last byte of the token that did not fit (one past
        // the end of the text when it ended too soon).
        offset = position > 0 ? position - 1 : 0;
        what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." -> "syntax
        // error ..."
        if (what.starts_with('[')) what.erase(0, std::min(what.size(), what.find("] ") + 2));
        if (what.starts_with("parse error"))
            if (const std::size_t colon = what.find(": "); colon != std::string::npos)
                what.erase(0, colon + 2);
        return false;
    }
};

// Where the grammar holds but the scene parser does not: a NUL byte outside a string (which the syntax
// check takes for the end of the text, so that whatever follows goes unseen), or a number the parser
// cannot hold (an integer beyond 64 bits). Sets `what` for the first.
std::optional<std::size_t> findUnreadable(std::string_view text, std::string& what) {
    simdjson::dom::parser parser;
    std::optional<std::size_t> at;
    walkJsonOutsideStrings(
        text,
        [&](std::size_t i, std::string_view number) {
            const simdjson::padded_string padded(number);
            simdjson::dom::element value;
            if (parser.parse(padded).get(value) == simdjson::SUCCESS) return true;
            what = "number out of range: " + std::string(number.substr(0, 40)) +
                   (number.size() > 40 ? "..." : "");
            at = i;
            return false;
        },
        [&](std::size_t i) {
            if (text[i] != '\0') return true;
            what = "unexpected NUL byte";
            at = i;
            return false;
        });
    return at;
}

} // namespace

std::string describeMalformedJson(std::string_view text, std::string_view parserMessage) {
    FindSyntaxError finder;
    (void)nlohmann::json::sax_parse(text.begin(), text.end(), &finder);
    if (!finder.offset) finder.offset = findUnreadable(text, finder.what);
    if (!finder.offset) return "$: malformed JSON (" + std::string(parserMessage) + ")";
    const std::size_t at = std::min(*finder.offset, text.size());
    const std::string_view before = text.substr(0, at);
    const std::size_t line = 1 + std::size_t(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = at - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": malformed JSON (" +
           finder.what + ")";
}

} // namespace host
