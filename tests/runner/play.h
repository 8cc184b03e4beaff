#pragma once

// Plays session scripts through the real sandbox-run binary and reads back its JSON-line events.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace runner_test {

struct RunResult {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
    std::string out, err;
};

/// Runs sandbox-run with the script's bytes and `args` after --session, on `data` (empty: the project's
/// data folder), with `env` ("NAME=value ...") before the command. Every line of its output must be a
/// JSON object: the test fails where one is not.
[[nodiscard]] RunResult play(const std::string& script, const std::string& args = "--scene Demo",
                             const std::filesystem::path& data = {}, const std::string& env = {});

[[nodiscard]] std::vector<nlohmann::json> ofKind(const RunResult& run, const std::string& kind);

/// A scratch folder of this test process, made on first use.
[[nodiscard]] std::filesystem::path scratch();
[[nodiscard]] std::string slurp(const std::filesystem::path& file);

} // namespace runner_test
