// Fuzzes the session-script parser with any bytes as a script. A script that passes must hold what the
// runner reads from it without looking again: the numbers each command indexes, and frames in range.

#include "fuzz_support.h"

#include "app/runner/session_script.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// How many numbers the runner reads from a command that passed the check.
std::size_t numbersRead(const app::SessionCommand& c) {
    const std::string& n = c.name;
    if (n == "dt" || n == "maxdt" || n == "seconds" || n == "clock" || n == "timescale") return 1;
    if (n == "tap" || n == "down" || n == "move") return 2;
    if (n == "place") return 3;
    if (n == "ads" && c.args[0] == "latency") return 1;
    if (n == "prefs" && c.args.size() == 2) return 1;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<app::SessionCommand> commands;
    app::ScriptError error;
    if (!app::parseSessionScript(text, 1.0 / 60.0, commands, error)) {
        fuzz::require(error.line >= 1 && !error.message.empty(), "a refused script names its line");
        return 0;
    }
    long long frames = 0;
    for (const app::SessionCommand& c : commands) {
        fuzz::require(c.numbers.size() >= numbersRead(c), "the runner's numbers are there:", c.name);
        for (double d : c.numbers)
            fuzz::require(std::isfinite(d), "numbers are finite:", c.name);
        fuzz::require(c.frames >= 0, "frames are not negative:", c.name);
        frames += c.frames;
    }
    fuzz::require(frames <= app::kMaxScriptFrames, "the script stays within its frames");
    return 0;
}
