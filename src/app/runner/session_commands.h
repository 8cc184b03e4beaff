#pragma once

// The runner's commands, one entry each: name, the words it takes, the check of its words when the script
// is read, and what it does when it runs. The parser resolves every line to its entry once; the runner
// calls the entry's action. A new command is one entry in session_commands.cpp.

#include <string>
#include <string_view>

namespace app {

struct SessionCommand;
class SessionRunner;

/// A fault in a line found while it runs (a path that resolves to nothing, an unknown type ...): the run
/// stops with the line and this message.
struct CommandFault {
    std::string message;
};

/// What checking a script carries from line to line: the frame time in force (`seconds` counts frames of
/// it) and the frames run so far.
class ScriptCheck {
  public:
    explicit ScriptCheck(double frameSeconds) : frameSeconds_(frameSeconds) {}

    [[nodiscard]] double frameSeconds() const { return frameSeconds_; }
    void setFrameSeconds(double seconds) { frameSeconds_ = seconds; }

    /// Parses word k as a number onto the line's numbers; false when it is not one.
    [[nodiscard]] bool number(SessionCommand& c, std::size_t k);
    /// Words [from, from + count) as numbers that fit a 32-bit float (pixels, positions).
    [[nodiscard]] bool floats(SessionCommand& c, std::size_t from, std::size_t count);
    /// Adds the line's frames to the script's; empty unless that would run past the script's frame cap.
    [[nodiscard]] std::string run(SessionCommand& c, double frames, const std::string& what);

  private:
    double frameSeconds_;
    long long total_ = 0;
};

struct CommandEntry {
    std::string_view name;
    /// For a command of words (`ads fill`, `ads latency S`): the word that follows the name; empty otherwise.
    std::string_view word;
    /// The words after the name (and the word), maxArgs -1 for any number.
    int minArgs, maxArgs;
    /// False for stage-setting commands, which act before the first scene loads; the others load it first.
    bool needsScene;
    /// The words' own form: empty when they are fine, else the message. It parses the line's numbers (and
    /// frames) into it, once. Null: nothing to check beyond their number.
    std::string (*check)(ScriptCheck&, SessionCommand&);
    void (*act)(SessionRunner&, const SessionCommand&);
    /// The message for a wrong number of words; null: "wrong number of arguments for 'NAME'" (for a word
    /// of a command, the command's list of words).
    const char* usage = nullptr;
};

/// Resolves the line's command to its entry and checks its words; empty when the line is fine.
[[nodiscard]] std::string resolveCommand(ScriptCheck& check, SessionCommand& c);

} // namespace app
