/*
 * Runs a session script through the runner as a child process and answers questions about what it
 * printed. Session::play writes the script into the scratch folder, starts the runner with its
 * output redirected to files there, and parses each output line into RunResult::events in print
 * order. The RunResult queries then filter that list by kind and path. List queries return an
 * empty list when nothing matches, while lookups of a single dump, field, world or count add a
 * non-fatal test failure and return a placeholder.
 */
#include "session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace game_test {

namespace {
std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::vector<nlohmann::json> RunResult::ofKind(const std::string& kind) const {
    std::vector<nlohmann::json> found;
    for (const auto& e : events)
        if (e["kind"] == kind) found.push_back(e);
    return found;
}

std::vector<std::string> RunResult::logLines() const {
    std::vector<std::string> lines;
    for (const auto& e : ofKind("log"))
        lines.push_back(e["text"]);
    return lines;
}

// Drops a line that starts with an advertising prefix or equals a play line exactly, and keeps the
// rest in order. "Called" is dropped, for instance, but "Called twice" stays, so an unexpected
// message still shows in a test that wants this list empty.
std::vector<std::string> RunResult::logLinesBesideAds() const {
    static const char* const adPrefixes[] = {"Initialization complete.",
                                             "Requesting ",
                                             "Banner ad ",
                                             "Interstitial ad ",
                                             "D2 Interstitial ad ",
                                             "Secondary_Interstitial ad ",
                                             "H2_Interstitial ad ",
                                             "Reward ad ",
                                             "Rewarded ad ",
                                             "Secondary_Reward ",
                                             "User earned ",
                                             "App State is ",
                                             "App Open ad ",
                                             "Open ad Inspector.",
                                             "Ad Inspector ",
                                             "ad Inspector "};
    // Lines of normal play that are not the advertising's: a structure broken through its second hit path,
    // an aircraft redirected.
    static const char* const playLines[] = {"MyCall", "Called"};
    std::vector<std::string> lines;
    for (const std::string& line : logLines()) {
        bool expected = false;
        for (const char* prefix : adPrefixes)
            expected = expected || line.starts_with(prefix);
        for (const char* play : playLines)
            expected = expected || line == play;
        if (!expected) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> RunResult::clips(const std::string& event) const {
    std::vector<std::string> found;
    for (const auto& e : ofKind("audio"))
        if (e["event"] == event) found.push_back(e["clip"]);
    return found;
}

std::vector<std::string> RunResult::adActions() const {
    std::vector<std::string> found;
    for (const auto& e : ofKind("ad"))
        found.push_back(e["event"].get<std::string>() + " " + e["format"].get<std::string>() + " " +
                        e["unit"].get<std::string>());
    return found;
}

// Searches from the end, so the latest dump of a path wins. A miss yields an empty object rather
// than null, because value() works on an object but throws on null.
nlohmann::json RunResult::dump(const std::string& path) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if ((*it)["kind"] == "dump" && (*it)["path"] == path) return *it;
    ADD_FAILURE() << "no dump of " << path;
    return nlohmann::json::object();
}

std::vector<nlohmann::json> RunResult::dumps(const std::string& path) const {
    std::vector<nlohmann::json> found;
    for (const auto& e : events)
        if (e["kind"] == "dump" && e["path"] == path) found.push_back(e);
    return found;
}

nlohmann::json fieldOf(const nlohmann::json& dump, const std::string& type, const std::string& name) {
    for (const auto& c : dump.value("components", nlohmann::json::array()))
        if (c["type"] == type) return c["fields"][name];
    ADD_FAILURE() << dump.value("path", "?") << " has no " << type;
    return nullptr;
}

// Repeats the search of fieldOf so that the failure names the path asked for: the empty object of
// a missed dump has no path of its own. A missed dump therefore reports two failures, one from
// dump and one from here.
nlohmann::json RunResult::field(const std::string& path, const std::string& type,
                                const std::string& name) const {
    const nlohmann::json d = dump(path);
    for (const auto& c : d.value("components", nlohmann::json::array()))
        if (c["type"] == type) return c["fields"][name];
    ADD_FAILURE() << path << " has no " << type;
    return nullptr;
}

// A missing dump reads as false, but dump has already failed the test by then, so expecting false
// cannot hide it.
bool RunResult::active(const std::string& path) const {
    return dump(path).value("active", false);
}

nlohmann::json RunResult::world() const {
    const auto worlds = ofKind("world");
    if (worlds.empty()) {
        ADD_FAILURE() << "no world event";
        return nlohmann::json::object();
    }
    return worlds.back();
}

// scratch_ is declared before dir_ in the class, so the folder's path is ready when dir_ takes it.
// The members must stay in that order.
Session::Session(const std::string& scenario)
    : data_(std::filesystem::path(SANDBOX_SOURCE_DIR) / "tests" / "scenarios" / scenario / "data"),
      dir_(scratch_.path()) {}

Session::Session(ProjectData)
    : data_(std::filesystem::path(SANDBOX_SOURCE_DIR) / "data"), dir_(scratch_.path()) {}

void Session::setPrefs(const nlohmann::json& values) const {
    std::ofstream(dir_ / "prefs.json") << values.dump();
}

nlohmann::json Session::prefs() const {
    const auto file = dir_ / "prefs.json";
    if (!std::filesystem::exists(file)) return nlohmann::json::object();
    return nlohmann::json::parse(slurp(file));
}

// Each call overwrites the script, output and error files, so a result holds its own run only. The
// preferences file is shared by all calls on one Session, so a second play starts from what the
// first left there.
RunResult Session::play(const std::string& script, const std::string& scene,
                        const std::string& screen) const {
    const auto session = dir_ / "session.txt", out = dir_ / "out.txt", err = dir_ / "err.txt";
    std::ofstream(session) << script;
    const std::string command = std::string(SANDBOX_RUN) + " --data " + data_.string() + " --scene " + scene +
                                " --prefs " + (dir_ / "prefs.json").string() + " --session " +
                                session.string() + (screen.empty() ? "" : " --screen " + screen) + " >" +
                                out.string() + " 2>" + err.string();
    RunResult run;
    const int status = std::system(command.c_str());
    // A normal exit gives 0 to 255, so -1 cannot be confused with an exit code of the runner.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = slurp(err);
    // Each line must be one whole JSON value: parse throws on an empty or broken line, even when
    // the run itself failed.
    std::istringstream lines(slurp(out));
    for (std::string line; std::getline(lines, line);)
        run.events.push_back(nlohmann::json::parse(line));
    return run;
}

// Takes the first count event of the path, unlike dump, which takes the last. A script that counts
// one path repeatedly needs counts() to see the later numbers.
int RunResult::count(const std::string& path) const {
    for (const auto& e : ofKind("count"))
        if (e["path"] == path) return e["n"];
    ADD_FAILURE() << "no count of " << path;
    return -1;
}

std::vector<int> RunResult::counts() const {
    std::vector<int> n;
    for (const auto& e : ofKind("count"))
        n.push_back(e["n"]);
    return n;
}

std::vector<bool> RunResult::activity(const std::string& path) const {
    std::vector<bool> a;
    for (const auto& d : dumps(path))
        a.push_back(d["active"]);
    return a;
}

std::string gameplayPixel(Point p) {
    const double pitch = 20 * M_PI / 180, tanHalf = std::tan(30 * M_PI / 180), aspect = 1280.0 / 720.0;
    const double dx = p.x + 12, dy = p.y - 9, dz = p.z;
    const double depth = dx * std::cos(pitch) - dy * std::sin(pitch);
    const double up = dx * std::sin(pitch) + dy * std::cos(pitch);
    char text[64];
    // A point straight ahead lands in the middle, at 640 360. Both terms are subtracted because
    // screen right is -z and pixel rows count downward.
    std::snprintf(text, sizeof text, "%.1f %.1f", 640 * (1 - dz / (depth * tanHalf * aspect)),
                  360 * (1 - up / (depth * tanHalf)));
    return text;
}

std::vector<std::string> withoutClicks(const std::vector<std::string>& clips) {
    std::vector<std::string> out;
    for (const auto& c : clips)
        if (c != "click") out.push_back(c);
    return out;
}

} // namespace game_test
