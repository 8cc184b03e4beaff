#include "app/runner/session_script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace app {

bool readScriptFile(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

bool parseNumber(const std::string& word, double& value) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

bool parseInteger(const std::string& word, long long& value) {
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end;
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
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

struct Shape {
    const char* name;
    int minArgs, maxArgs; // maxArgs -1: any number
};

constexpr Shape kShapes[] = {
    {"dt", 1, 1},        {"frames", 1, 1},   {"seconds", 1, 1},    {"tap", 2, 2},    {"down", 2, 2},
    {"move", 2, 2},      {"up", 0, 0},       {"click", 1, 1},      {"call", 2, -1},  {"set", 3, -1},
    {"place", 4, 4},     {"activate", 1, 1}, {"deactivate", 1, 1}, {"button", 1, 1}, {"app", 1, 1},
    {"ads", 1, 2},       {"clock", 1, 1},    {"prefs", 0, 2},      {"dump", 1, -1},  {"world", 0, 0},
    {"load", 1, 1},      {"count", 1, 1},    {"hash", 0, 0},       {"press", 1, 1},  {"release", 1, 1},
    {"timescale", 1, 1},
};

bool isPath(const std::string& s) {
    return !s.empty() && s.front() == '/';
}

// The arguments' own form; empty when they are fine.
std::string checkArguments(const SessionCommand& c) {
    const std::string& n = c.name;
    double d;
    long long i;
    auto numbers = [&](std::size_t from, std::size_t count) {
        for (std::size_t k = from; k < from + count; ++k)
            if (!parseNumber(c.args[k], d)) return false;
        return true;
    };
    if (n == "dt") return parseNumber(c.args[0], d) && d > 0 ? "" : "dt takes a positive number of seconds";
    if (n == "frames")
        return parseInteger(c.args[0], i) && i >= 0 ? "" : "frames takes a whole number of frames";
    if (n == "seconds") return parseNumber(c.args[0], d) && d >= 0 ? "" : "seconds takes a number of seconds";
    if (n == "tap" || n == "down" || n == "move")
        return numbers(0, 2) ? "" : n + " takes two pixel coordinates";
    if (n == "timescale")
        return parseNumber(c.args[0], d) && d >= 0 ? "" : "timescale takes a number that is not below 0";
    if (n == "place") return isPath(c.args[0]) && numbers(1, 3) ? "" : "place takes a path and three numbers";
    if (n == "click" || n == "activate" || n == "deactivate" || n == "count" || n == "set" || n == "call")
        if (!isPath(c.args[0])) return "'" + c.args[0] + "' is not an absolute path";
    if (n == "dump")
        for (const std::string& a : c.args)
            if (!isPath(a)) return "'" + a + "' is not an absolute path";
    if ((n == "set" || n == "call") && c.args[1].find('.') == std::string::npos)
        return n + " takes Type." + (n == "set" ? "field" : "Operation");
    if (n == "app")
        return c.args[0] == "background" || c.args[0] == "foreground" ? ""
                                                                      : "app takes background or foreground";
    if (n == "ads") {
        const std::string& a = c.args[0];
        if (a == "latency")
            return c.args.size() == 2 && parseNumber(c.args[1], d) && d >= 0 ? ""
                                                                             : "ads latency takes seconds";
        if (c.args.size() == 1 &&
            (a == "fill" || a == "nofill" || a == "failshow" || a == "close" || a == "skip"))
            return "";
        return "ads takes fill, nofill, latency S, failshow, close or skip";
    }
    if (n == "clock") {
        std::string s = c.args[0];
        if (!s.empty() && s.front() == '+') s.erase(0, 1);
        return parseNumber(s, d) && d >= 0 ? "" : "clock takes +SECONDS";
    }
    if (n == "prefs") {
        if (c.args.size() == 1) return "prefs takes KEY VALUE, or nothing";
        if (c.args.size() == 2 && (!parseInteger(c.args[1], i) || i < INT32_MIN || i > INT32_MAX))
            return "a preference value is a 32-bit integer";
    }
    return "";
}

} // namespace

bool parseSessionScript(const std::string& text, std::vector<SessionCommand>& commands, ScriptError& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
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
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes)
            if (c.name == s.name) shape = &s;
        if (!shape) {
            error = {lineNumber, "unknown command '" + c.name + "'"};
            return false;
        }
        const int n = int(c.args.size());
        if (n < shape->minArgs || (shape->maxArgs >= 0 && n > shape->maxArgs)) {
            error = {lineNumber, "wrong number of arguments for '" + c.name + "'"};
            return false;
        }
        if (std::string problem = checkArguments(c); !problem.empty()) {
            error = {lineNumber, problem};
            return false;
        }
        commands.push_back(std::move(c));
    }
    return true;
}

} // namespace app
