/*
 * Turns script text into a list of checked commands. A line loses its comment and outer blanks, is
 * split into a command word, the raw rest and the separate words, and then goes to resolveCommand
 * together with a ScriptCheck that all the lines share; reading stops at the first fault. The
 * number and size parsers beside it take the whole text or refuse it by returning false, so a
 * caller must test the result before using the output.
 */
#include "app/runner/session_script.h"

#include "app/runner/session_commands.h"
#include "host/platform/file_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace app {

bool readScriptFile(const std::filesystem::path& file, std::string& text, std::string& why) {
    int error = 0;
    const host::FileRead read = host::readRegularFile(file, text, error);
    if (read == host::FileRead::Ok) return true;
    why = host::describe(read, error);
    return false;
}

bool parseNumber(const std::string& word, double& value) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
#if defined(__cpp_lib_to_chars)
    // from_chars stops at the first character that does not fit, so "1.5x" stores 1.5 and still
    // fails on ptr != end. It also reads "inf" and "nan", which isfinite turns away.
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
#else
    // A standard library without floating-point from_chars (the web build's): strtod, which reads the "C"
    // locale's numbers there, held to the words from_chars takes (no sign '+', space or hexadecimal).
    if (word.find_first_of("+xX \t\n\v\f\r") != std::string::npos) return false;
    char* stop = nullptr;
    // strtod leaves errno alone on success, so an older error would otherwise refuse a good
    // number.
    errno = 0;
    value = std::strtod(word.c_str(), &stop);
    return errno == 0 && stop == end && std::isfinite(value);
#endif
}

bool parseInteger(const std::string& word, long long& value) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// With "/X T.Op some text" and 2 words, `at` goes 0, 2, 3, 7, and the text from 8 on is returned.
// When the words run out, npos passes from one find to the next and the result is empty.
std::string afterWords(const std::string& rest, int words) {
    std::size_t at = 0;
    for (int k = 0; k < words; ++k) {
        at = rest.find_first_not_of(" \t", at);
        at = rest.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    at = rest.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : rest.substr(at);
}

// The order of the tests decides the type: 12 is an int, 3000000000 is past int and becomes a
// float, and "12" in quotes stays text because the number parsers take no quote.
bool parseCallArgument(const std::string& text, host::Arg& arg) {
    long long i;
    double d;
    if (text.empty())
        arg = std::monostate{};
    else if (text == "true" || text == "false")
        arg = text == "true";
    else if (parseInteger(text, i) && i >= INT32_MIN && i <= INT32_MAX)
        arg = int(i);
    else if (parseNumber(text, d)) {
        // Tested while still a double: 1e39 is finite here but has no finite float.
        if (std::abs(d) > std::numeric_limits<float>::max()) return false;
        arg = float(d);
    } else if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        arg = text.substr(1, text.size() - 2);
    else
        arg = text;
    return true;
}

bool parseScreenSize(const std::string& text, int& width, int& height) {
    // For "390x844" x is 3, which gives 390 and 844. A second 'x' stays in the height's part and
    // makes it no integer. On failure the outputs keep their old values.
    const std::size_t x = text.find('x');
    long long w, h;
    if (x == std::string::npos || !parseInteger(text.substr(0, x), w) ||
        !parseInteger(text.substr(x + 1), h) || w <= 0 || h <= 0 || w > kMaxScreen || h > kMaxScreen)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

bool validFrameSeconds(double seconds) {
    return std::isfinite(seconds) && seconds > 0 && seconds <= kMaxFrameSeconds;
}

namespace {

// Cuts a comment: '#' at the start of the line or after a space, outside a JSON string.
std::string stripComment(const std::string& line) {
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::string trim(const std::string& s) {
    // getline leaves the '\r' of a CRLF line, so it counts as a blank here.
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

} // namespace

bool parseSessionScript(const std::string& text, double frameSeconds, std::vector<SessionCommand>& commands,
                        ScriptError& error) {
    // A leading byte-order mark (an editor's) is no part of the first line, as in the scene and prefs files.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
    std::string raw;
    int lineNumber = 0;
    ScriptCheck check(frameSeconds);
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so a fault names the line as an
        // editor numbers it.
        ++lineNumber;
        std::string line = trim(stripComment(raw));
        if (line.empty()) continue;
        SessionCommand c;
        c.line = lineNumber;
        std::size_t space = line.find_first_of(" \t");
        c.name = line.substr(0, space);
        c.rest = space == std::string::npos ? "" : trim(line.substr(space));
        std::istringstream words(c.rest);
        for (std::string w; words >> w;)
            c.args.push_back(w);
        if (std::string problem = resolveCommand(check, c); !problem.empty()) {
            // `commands` keeps the lines accepted before this one, so after false the caller holds
            // a partial list.
            error = {lineNumber, problem};
            return false;
        }
        commands.push_back(std::move(c));
    }
    return true;
}

} // namespace app
