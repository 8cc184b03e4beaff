/*
 * Rewrites only the number tokens that strtod reports as out of range, and copies the text between
 * them unchanged.
 */
#include "host/platform/json_numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace host {

std::string boundNumbersToDouble(std::string_view text) {
    std::string bounded;
    std::size_t copied = 0;
    walkJsonOutsideStrings(
        text,
        [&](std::size_t i, std::string_view number) {
            const std::string token(number);
            errno = 0;
            char* end = nullptr;
            const double value = std::strtod(token.c_str(), &end);
            // ERANGE covers both overflow and underflow. A token strtod does not consume whole,
            // such as 1e400-2, stays as it is.
            if (errno != ERANGE || end != token.c_str() + token.size()) return true;
            const bool negative = token.starts_with('-');
            const bool tiny = std::abs(value) < 1;
            bounded.append(text.substr(copied, i - copied));
            bounded += tiny ? (negative ? "-1e-300" : "1e-300") : (negative ? "-1e300" : "1e300");
            copied = i + number.size();
            return true;
        },
        [](std::size_t) { return true; });
    // A replacement leaves copied past its token, so 0 means none was made.
    if (copied == 0) return std::string(text);
    bounded.append(text.substr(copied));
    return bounded;
}

} // namespace host
