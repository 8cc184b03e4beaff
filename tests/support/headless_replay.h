#pragma once

// A recorded session played again in the headless runner: the desktop's recordings (from the window, or from
// SDL's events fed to the host in the test itself) must end there in the world they were recorded in.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace test_support {

/// What a shell command writes to its standard output; a failing exit status fails the test.
inline std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return text;
}

/// The 16 hex digits after the last `marker` in `text`, or empty.
inline std::string hashAfter(const std::string& text, const std::string& marker) {
    const std::size_t at = text.rfind(marker);
    return at == std::string::npos ? std::string() : text.substr(at + marker.size(), 16);
}

/// Plays `script` in sandbox-run (`runner`) in the Gameplay scene on a 1280x720 screen, as the recordings
/// here are made; returns the runner's output, whose last hash event is the world it ends in.
inline std::string replayHeadless(const std::string& runner, const std::filesystem::path& data,
                                  const std::filesystem::path& script) {
    return commandOutput("'" + runner + "' --data '" + data.string() +
                         "' --scene Gameplay --screen 1280x720 --session '" + script.string() + "'");
}

/// The world hash that a replay's output ends with.
inline std::string replayedHash(const std::string& replayOutput) {
    return hashAfter(replayOutput, "\"value\":\"");
}

} // namespace test_support
