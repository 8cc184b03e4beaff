#include "app/runner/session_script.h"

#include "host/input/input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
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
        if (std::abs(d) > std::numeric_limits<float>::max()) return false;
        arg = float(d);
    } else if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        arg = text.substr(1, text.size() - 2);
    else
        arg = text;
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
    {"timescale", 1, 1}, {"maxdt", 1, 1},    {"touch", 2, 4},
};

bool isPath(const std::string& s) {
    return !s.empty() && s.front() == '/';
}

/// The longest `clock` step of one line (about 317 years).
constexpr double kMaxClockStep = 1e10;

/// Checks one line's arguments and parses its numbers into it, once. The frame time in force and the
/// frames run so far carry from line to line.
class LineChecker {
  public:
    explicit LineChecker(double frameSeconds) : frameSeconds_(frameSeconds) {}

    // The arguments' own form; empty when they are fine.
    std::string check(SessionCommand& c) {
        const std::string& n = c.name;
        const auto& a = c.args;
        if (n == "dt") {
            if (!number(c, 0) || !validFrameSeconds(c.numbers[0]))
                return "dt takes a positive number of seconds, at most " +
                       std::to_string(int(kMaxFrameSeconds));
            frameSeconds_ = c.numbers[0];
            return "";
        }
        if (n == "maxdt") {
            if (!number(c, 0) || !validFrameSeconds(c.numbers[0]))
                return "maxdt takes a positive number of seconds, at most " +
                       std::to_string(int(kMaxFrameSeconds));
            return "";
        }
        if (n == "frames") {
            long long count;
            if (!parseInteger(a[0], count) || count < 0) return "frames takes a whole number of frames";
            return run(c, double(count), "frames " + a[0]);
        }
        if (n == "seconds") {
            if (!number(c, 0) || c.numbers[0] < 0) return "seconds takes a number of seconds";
            return run(c, std::max(0.0, std::ceil(c.numbers[0] / frameSeconds_ - 1e-9)), "seconds " + a[0]);
        }
        if (n == "tap" || n == "down" || n == "move") {
            if (!floats(c, 0, 2)) return n + " takes two pixel coordinates";
            return n == "tap" ? run(c, 2, "tap") : "";
        }
        if (n == "touch") return checkTouch(c);
        if (n == "timescale")
            return number(c, 0) && c.numbers[0] >= 0 && c.numbers[0] <= kMaxTimeScale
                       ? ""
                       : "timescale takes a number from 0 to " + std::to_string(int(kMaxTimeScale));
        if (n == "place")
            return isPath(a[0]) && floats(c, 1, 3) ? "" : "place takes a path and three numbers";
        if (n == "click" || n == "activate" || n == "deactivate" || n == "count" || n == "set" || n == "call")
            if (!isPath(a[0])) return "'" + a[0] + "' is not an absolute path";
        if (n == "click") return run(c, 1, "click");
        if (n == "button") return run(c, 1, "button");
        if (n == "dump")
            for (const std::string& path : a)
                if (!isPath(path)) return "'" + path + "' is not an absolute path";
        if ((n == "set" || n == "call") && a[1].find('.') == std::string::npos)
            return n + " takes Type." + (n == "set" ? "field" : "Operation");
        if (n == "app")
            return a[0] == "background" || a[0] == "foreground" ? "" : "app takes background or foreground";
        if (n == "ads") {
            if (a[0] == "latency")
                return a.size() == 2 && number(c, 1) && c.numbers[0] >= 0 ? "" : "ads latency takes seconds";
            if (a.size() == 1 && (a[0] == "fill" || a[0] == "nofill" || a[0] == "failshow" ||
                                  a[0] == "close" || a[0] == "skip"))
                return "";
            return "ads takes fill, nofill, latency S, failshow, close or skip";
        }
        if (n == "clock") {
            double d;
            const std::string s = !a[0].empty() && a[0].front() == '+' ? a[0].substr(1) : a[0];
            if (!parseNumber(s, d) || d < 0 || d > kMaxClockStep)
                return "clock takes +SECONDS, at most " + std::to_string((long long)kMaxClockStep);
            c.numbers.push_back(d);
            return "";
        }
        if (n == "prefs") {
            if (a.size() == 1) return "prefs takes KEY VALUE, or nothing";
            long long i;
            if (a.size() == 2 && (!parseInteger(a[1], i) || i < INT32_MIN || i > INT32_MAX))
                return "a preference value is a 32-bit integer";
            if (a.size() == 2) c.numbers.push_back(double(i));
        }
        return "";
    }

  private:
    // `touch ID down X Y`, `touch ID move X Y`, `touch ID up`: the finger's id is the line's first number.
    std::string checkTouch(SessionCommand& c) {
        const auto& a = c.args;
        long long id;
        if (!parseInteger(a[0], id) || id < 0 || id >= host::Input::kMaxFingers)
            return "touch takes a finger id from 0 to " + std::to_string(host::Input::kMaxFingers - 1);
        c.numbers.push_back(double(id));
        const bool placed = a[1] == "down" || a[1] == "move";
        if (placed && a.size() == 4 && floats(c, 2, 2)) return "";
        if (a[1] == "up" && a.size() == 2) return "";
        return "touch takes ID down X Y, ID move X Y or ID up";
    }

    bool number(SessionCommand& c, std::size_t k) {
        double d;
        if (!parseNumber(c.args[k], d)) return false;
        c.numbers.push_back(d);
        return true;
    }

    // Numbers that go into 32-bit floats (pixels, positions) must fit one.
    bool floats(SessionCommand& c, std::size_t from, std::size_t count) {
        for (std::size_t k = from; k < from + count; ++k)
            if (!number(c, k) || std::abs(c.numbers.back()) > std::numeric_limits<float>::max()) return false;
        return true;
    }

    // Adds the line's frames to the script's; `frames` is a whole number, possibly far beyond any range.
    std::string run(SessionCommand& c, double frames, const std::string& what) {
        if (frames > double(kMaxScriptFrames - total_))
            return what + " would run the script past " + std::to_string(kMaxScriptFrames) + " frames";
        c.frames = static_cast<long long>(frames);
        total_ += c.frames;
        return "";
    }

    double frameSeconds_;
    long long total_ = 0;
};

} // namespace

bool parseSessionScript(const std::string& text, double frameSeconds, std::vector<SessionCommand>& commands,
                        ScriptError& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    LineChecker checker(frameSeconds);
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
        if (std::string problem = checker.check(c); !problem.empty()) {
            error = {lineNumber, problem};
            return false;
        }
        commands.push_back(std::move(c));
    }
    return true;
}

} // namespace app
