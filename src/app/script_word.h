#pragma once

// One word of a session script that may hold anything (a stored preference's key comes from a file): the
// recorder writes it as it is when it reads back as that one word, else as a JSON string, and the runner
// reads either form.

#include <optional>
#include <string>
#include <string_view>

namespace app {

/// `text` as it is when it is one word that reads back as itself (no blank, no control character, no
/// leading '"' or '#'), else as a JSON string ("a key\nwith a newline" in quotes, escaped).
[[nodiscard]] std::string scriptWord(std::string_view text);

/// Reads one word from the start of `line`: a JSON string when it starts with '"', else up to the next
/// blank. `rest` is what follows it. Nothing when a JSON string is not well formed.
[[nodiscard]] std::optional<std::string> readScriptWord(std::string_view line, std::string_view& rest);

} // namespace app
