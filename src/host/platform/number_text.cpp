/*
 * Both overloads share one template, which uses std::to_chars where available and otherwise prints
 * with more and more digits until the text parses back to the value.
 */
#include "host/platform/number_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace host {

namespace {
template <typename T> std::string shortest(T value, int maxDigits) {
#if defined(__cpp_lib_to_chars)
    (void)maxDigits;
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec == std::errc()) return std::string(buffer, end);
#endif
    char text[64];
    for (int digits = 1; digits <= maxDigits; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(value));
        // 0.1f stops at one digit; NaN equals nothing, so it runs through to maxDigits.
        if (static_cast<T>(std::strtod(text, nullptr)) == value) break;
    }
    return text;
}
} // namespace

std::string shortestText(float value) {
    return shortest(value, 9);
}

std::string shortestText(double value) {
    return shortest(value, 17);
}

} // namespace host
