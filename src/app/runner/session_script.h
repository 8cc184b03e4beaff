#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

/// One line of a session script: the command, its words, and the raw text after the command word
/// (`set` takes JSON, `call` a string argument with spaces).
struct SessionCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    std::string rest;
};

/// A syntax fault in a script: the line and what is wrong with it.
struct ScriptError {
    int line = 0;
    std::string message;
};

/// Reads a script and checks every line's command and arguments; paths are resolved when they run.
[[nodiscard]] bool parseSessionScript(const std::string& text, std::vector<SessionCommand>& commands,
                                      ScriptError& error);

/// The text of a script file; false when it cannot be read.
[[nodiscard]] bool readScriptFile(const std::filesystem::path& file, std::string& text);

/// Parses a number the way the scripts write them; false unless the whole word is one.
[[nodiscard]] bool parseNumber(const std::string& word, double& value);
[[nodiscard]] bool parseInteger(const std::string& word, long long& value);

} // namespace app
