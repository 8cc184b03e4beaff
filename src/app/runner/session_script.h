#pragma once

#include "app/session_limits.h"

#include "host/meta/arg.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct CommandEntry;

/// One line of a session script: the command, its words, and the raw text after the command word
/// (`set` takes JSON). Numbers are parsed once, when the script is read.
struct SessionCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    std::string rest;
    std::vector<double> numbers;         // the line's numeric arguments, in order
    long long frames = 0;                // the frames a `frames` or `seconds` line runs
    const CommandEntry* entry = nullptr; // the command's entry, resolved when the script is read
};

/// A syntax fault in a script: the line and what is wrong with it.
struct ScriptError {
    int line = 0;
    std::string message;
};

/// Reads a script and checks every line's command and arguments; paths are resolved when they run.
/// `frameSeconds` is the frame time the run starts with (`seconds` lines count frames of the time in force).
[[nodiscard]] bool parseSessionScript(const std::string& text, double frameSeconds,
                                      std::vector<SessionCommand>& commands, ScriptError& error);

/// The text of a script file; false, with the reason, when it is not a regular file or cannot be read (a
/// folder, a FIFO or a device is refused rather than read as an empty or endless script).
[[nodiscard]] bool readScriptFile(const std::filesystem::path& file, std::string& text, std::string& why);

/// The one number parser of scripts and options: false unless the whole word is a finite number.
[[nodiscard]] bool parseNumber(const std::string& word, double& value);
/// False unless the whole word is an integer within the range of long long.
[[nodiscard]] bool parseInteger(const std::string& word, long long& value);
/// The text of `rest` after its first `words` words ("call /X T.Op some text" gives "some text").
[[nodiscard]] std::string afterWords(const std::string& rest, int words);
/// A `call` argument: true/false, an integer, a number, else a string (quotes are taken off); false for a
/// number beyond the range of a float, which the operation could only receive as infinity.
[[nodiscard]] bool parseCallArgument(const std::string& text, host::Arg& arg);
/// The most pixels a screen may have each way.
constexpr int kMaxScreen = 16384;
/// "WxH" with both in 1..kMaxScreen.
[[nodiscard]] bool parseScreenSize(const std::string& text, int& width, int& height);
/// A frame time that the runner accepts: positive and at most kMaxFrameSeconds.
[[nodiscard]] bool validFrameSeconds(double seconds);

} // namespace app
