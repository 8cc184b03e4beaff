#pragma once

// Plays session scripts through the real sandbox-run binary against a scenario data folder (or the
// project's own), with a preferences file that outlives the run, and reads back its JSON-line events.

#include "scratch_folder.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace game_test {

struct RunResult {
    int exitCode = -1;
    std::vector<nlohmann::json> events;
    std::string err;

    [[nodiscard]] std::vector<nlohmann::json> ofKind(const std::string& kind) const;
    /// The log lines, in order.
    [[nodiscard]] std::vector<std::string> logLines() const;
    /// The log lines but the advertising controller's, which report every advertisement of normal play, and
    /// the game's own lines of normal play ("MyCall", "Called").
    [[nodiscard]] std::vector<std::string> logLinesBesideAds() const;
    /// The clips of the audio events of one kind ("oneshot", "loopStart" ...), in order.
    [[nodiscard]] std::vector<std::string> clips(const std::string& event) const;
    /// The advertisement actions of the network stand-in, as "event format unit" ("show interstitial u").
    [[nodiscard]] std::vector<std::string> adActions() const;
    /// The last dump of an object; fails the test when there is none.
    [[nodiscard]] nlohmann::json dump(const std::string& path) const;
    /// Every dump of an object, in order.
    [[nodiscard]] std::vector<nlohmann::json> dumps(const std::string& path) const;
    /// A field of the first component of that type in the last dump of an object.
    [[nodiscard]] nlohmann::json field(const std::string& path, const std::string& type,
                                       const std::string& name) const;
    [[nodiscard]] bool active(const std::string& path) const;
    /// The last `world` event.
    [[nodiscard]] nlohmann::json world() const;
    /// The `n` of the count event for `path`; fails the test (and returns -1) when there is none.
    [[nodiscard]] int count(const std::string& path) const;
    /// The `n` of every count event, in order.
    [[nodiscard]] std::vector<int> counts() const;
    /// The own active flag of every dump of an object, in order.
    [[nodiscard]] std::vector<bool> activity(const std::string& path) const;
};

/// A field of the first component of that type in one dump; fails the test when there is none.
[[nodiscard]] nlohmann::json fieldOf(const nlohmann::json& dump, const std::string& type,
                                     const std::string& name);

/// A point of the world, in metres.
struct Point {
    double x, y, z;
};

/// The pixel of a 1280x720 screen that sees a world point from the Gameplay scene's camera: at (-12, 9, 0),
/// looking along +x and 20 degrees down, vertical field of view 60 degrees; screen right is world -z. As the
/// runner's pointer commands take it: "X Y".
[[nodiscard]] std::string gameplayPixel(Point p);

/// The clips without the interface's clicks.
[[nodiscard]] std::vector<std::string> withoutClicks(const std::vector<std::string>& clips);

/// A scratch folder with the session file and the preferences file of one test.
class Session {
  public:
    /// `scenario`: a folder under tests/scenarios whose data/ is the data folder.
    explicit Session(const std::string& scenario);
    /// The project's own data folder, the scenes that a player gets.
    struct ProjectData {};
    explicit Session(ProjectData);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Replaces the stored preferences.
    void setPrefs(const nlohmann::json& values) const;
    /// The stored preferences, {} when no file was written.
    [[nodiscard]] nlohmann::json prefs() const;
    /// Runs the script, starting in `scene`, on a screen of `screen` pixels ("WxH"; empty: the runner's
    /// default).
    [[nodiscard]] RunResult play(const std::string& script, const std::string& scene = "Gameplay",
                                 const std::string& screen = "") const;

  private:
    test_support::ScratchFolder scratch_{"game-test"};
    std::filesystem::path data_, dir_;
};

} // namespace game_test
