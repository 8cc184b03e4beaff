/*
 * Turns a script string into a finished run of the runner program: the script goes to a file, a
 * shell command runs the binary with both output streams sent to files, and these are read back
 * and parsed into events. Tests then pick out events by kind. The files live in one scratch folder
 * per process.
 */
#include "play.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace runner_test {

std::filesystem::path scratch() {
    static const test_support::ScratchFolder folder("runner-test"); // removed when the tests end
    return folder.path();
}

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The same "run" folder serves each call and is removed before returning, so calls must not
// overlap.
RunResult play(const std::string& script, const std::string& args, const std::filesystem::path& data,
               const std::string& env) {
    const std::filesystem::path folder =
        data.empty() ? std::filesystem::path(SANDBOX_SOURCE_DIR) / "data" : data;
    const auto dir = scratch() / "run";
    std::filesystem::create_directories(dir);
    const auto session = dir / "session.txt", out = dir / "out.txt", err = dir / "err.txt";
    std::ofstream(session, std::ios::binary) << script;
    const std::string command = env + " " + std::string(SANDBOX_RUN) + " --data '" + folder.string() +
                                "' --session " + session.string() + " " + args + " >" + out.string() + " 2>" +
                                err.string();
    RunResult run;
    const int status = std::system(command.c_str());
    // A run ended by a signal has no exit code and is reported as -1, which no expected code
    // matches.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(out);
    run.err = slurp(err);
    std::filesystem::remove_all(dir);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions turned off, a malformed line parses to a discarded value, which is not
        // an object and so lands in the failure branch.
        nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object())
            run.events.push_back(std::move(event));
        else
            ADD_FAILURE() << "not a JSON object: " << line;
    }
    return run;
}

// Keeps the order in which the events were written, so tests can index the result by the script's
// commands.
std::vector<nlohmann::json> ofKind(const RunResult& run, const std::string& kind) {
    std::vector<nlohmann::json> found;
    for (const auto& e : run.events)
        if (e["kind"] == kind) found.push_back(e);
    return found;
}

} // namespace runner_test
