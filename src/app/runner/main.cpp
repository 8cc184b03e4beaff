// sandbox-run: plays a session script against the real scenes, headless, and writes what happens as
// JSON lines (see docs/session-runner.md).

#include "app/app_host.h"
#include "app/runner/commentary.h"
#include "app/runner/event_writer.h"
#include "app/runner/session_runner.h"
#include "app/runner/session_script.h"

#include "host/ads/ad_service.h"
#include "host/ads/stand_in_network.h"
#include "host/audio/recording_backend.h"
#include "host/data/scene_manager.h"
#include "host/input/input.h"
#include "host/prefs/preferences.h"
#include "host/scene/world.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

/// A fresh folder for the preferences file, removed when the run ends.
class TemporaryFolder {
  public:
    TemporaryFolder() = default;
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        std::error_code ec;
        // dir_ is empty when create() was not called or failed, so there is nothing to remove. The
        // error_code overload keeps a failed removal from throwing out of the destructor.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    /// Makes the folder in the system's temporary folder ($TMPDIR, else /tmp); false with `error` set
    /// when that is not a usable folder.
    [[nodiscard]] bool create(std::string& error) {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        // TMPDIR is quoted in the message only when it is set.
        if (ec) {
            const char* named = std::getenv("TMPDIR");
            error = "no temporary folder for the preferences (" +
                    (named ? "TMPDIR \"" + std::string(named) + "\": " : std::string()) + ec.message() +
                    "); name a file with --prefs";
            return false;
        }
        // mkdtemp replaces the six X's in place with a unique ending, so it needs a writable
        // string and leaves the folder's real name in it.
        std::string pattern = (base / "sandbox-run-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = "cannot make a folder in " + base.string() + " for the preferences (" +
                    std::error_code(errno, std::generic_category()).message() + "); name a file with --prefs";
            return false;
        }
        // Set only after success, so the destructor removes nothing but a folder made here.
        dir_ = pattern;
        return true;
    }
    [[nodiscard]] const std::filesystem::path& path() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

// Checks the options and the script before building the host, so a bad command line fails without
// loading data. Returns 2 for a bad option value or script, 1 when the preferences or the data
// can't be used, and otherwise the runner's own status.
int run(int argc, char** argv) {
    CLI::App cli{"Plays a session script against the scenes of a data folder, headless."};
    std::string data = "data", scene, session, prefs, screen = "1280x720", frameTime;
    bool readable = false, commentary = false;
    cli.add_option("--data", data, "the data folder (scenes/, sounds/)");
    cli.add_option("--scene", scene, "the scene to start with (default: the first of the build list)");
    cli.add_option("--session", session, "the session script")->required();
    cli.add_option("--prefs", prefs, "the preferences file (default: a fresh temporary one)");
    cli.add_option("--dt", frameTime, "unscaled seconds per frame (default 1/60)");
    cli.add_option("--screen", screen, "screen size in pixels, WxH");
    cli.add_flag("--readable", readable, "write events as lines for people instead of JSON");
    cli.add_flag(
           "--commentary", commentary,
           "instead of the events, tell what happens (attacks, gravity, what broke) and sum it up at the end")
        ->excludes("--readable");
    // The macro returns from run() by itself when parsing stops, with CLI11's exit code; --help
    // ends here too, with 0.
    CLI11_PARSE(cli, argc, argv);

    double dt = 1.0 / 60.0;
    // An empty option keeps 1/60. parseNumber runs first, so the range check sees the parsed
    // value.
    if (!frameTime.empty() && (!app::parseNumber(frameTime, dt) || !app::validFrameSeconds(dt))) {
        std::fprintf(stderr, "--dt takes a positive number of seconds, at most %g\n", app::kMaxFrameSeconds);
        return 2;
    }
    int width = 0, height = 0;
    if (!app::parseScreenSize(screen, width, height)) {
        std::fprintf(stderr, "--screen takes WxH, e.g. 1280x720 (at most %dx%d)\n", app::kMaxScreen,
                     app::kMaxScreen);
        return 2;
    }

    std::string text, unreadable;
    if (!app::readScriptFile(session, text, unreadable)) {
        std::fprintf(stderr, "%s: %s\n", session.c_str(), unreadable.c_str());
        return 2;
    }
    std::vector<app::SessionCommand> commands;
    app::ScriptError scriptError;
    // The script is parsed with the frame time, so dt must be final by now.
    if (!app::parseSessionScript(text, dt, commands, scriptError)) {
        std::fprintf(stderr, "%s:%d: %s\n", session.c_str(), scriptError.line, scriptError.message.c_str());
        return 2;
    }

    // Declared before the host, so it is destroyed after it: the folder outlives everything that
    // may use the preferences file in it.
    TemporaryFolder temporary;
    std::string error;
    if (prefs.empty() && !temporary.create(error)) {
        std::fprintf(stderr, "sandbox-run: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path prefsFile =
        prefs.empty() ? temporary.path() / "prefs.json" : std::filesystem::path(prefs);
    // Applies to the temporary file as well as to one named by --prefs.
    if (const auto problem = host::Preferences::unusable(prefsFile)) {
        std::fprintf(stderr, "sandbox-run: --prefs: %s\n", problem->c_str());
        return 1;
    }

    // Commentary writes to stdout itself, so the event writer is silenced there; its listener
    // still receives the events.
    const auto form = commentary ? app::EventWriter::Form::Silent
                      : readable ? app::EventWriter::Form::Readable
                                 : app::EventWriter::Form::JsonLines;
    // The callbacks below capture this writer by reference, so it is declared before the audio
    // backend and the host and is destroyed after them.
    app::EventWriter events(stdout, form);
    host::RecordingAudioBackend audio;
    audio.setListener([&events](const host::RecordingAudioBackend::Event& e) {
        events.emit({{"kind", "audio"}, {"event", e.event}, {"source", e.source}, {"clip", e.clip}});
    });
    app::AppHost host(audio, prefsFile, [&events](host::Platform& platform) {
        (void)platform.log.addSink([&events](std::string_view line) {
            events.emit({{"kind", "log"}, {"text", line}});
        });
        // A page the game opens becomes an event; this launcher starts no browser.
        platform.webPages.setLauncher([&events](const std::string& url) {
            events.emit({{"kind", "url"}, {"url", url}});
            return true;
        });
    });
    // Events emitted before this line carry frame 0 and zero times, because the world exists only
    // once the host is built.
    events.setWorld(&host.world());
    host.world().input().setScreenSize(width, height);
    // Registered before openData(), so that a scene loaded from there on is reported.
    host.world().scenes().onLoaded([&events](const std::string& name, int buildIndex) {
        events.emit({{"kind", "scene"}, {"name", name}, {"buildIndex", buildIndex}});
    });

    if (!host.openData(data, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // standIn() may give null; the run then goes on without advertisement events.
    if (host::StandInAdNetwork* ads = host.world().ads().standIn())
        ads->setActionListener([&events](const host::StandInAdNetwork::Action& a) {
            events.emit({{"kind", "ad"},
                         {"event", a.event},
                         {"format", host::adFormatName(a.format)},
                         {"unit", a.unit}});
        });
    app::SessionRunner runner(host, events, {scene, session, dt});
    // Without commentary the writer has already produced the output, so no listeners are needed.
    if (!commentary) return runner.run(commands);
    app::Commentary teller(host.world(), stdout);
    // The two listeners are the teller's whole input: events through the writer, and a look at the
    // world after each frame. Both must be in place before run() starts.
    events.setListener([&teller](const nlohmann::ordered_json& e) { teller.event(e); });
    runner.setFrameListener([&teller] { teller.afterFrame(); });
    const int status = runner.run(commands);
    // A failed run gets no summary; the lines told up to then stay.
    if (status == 0) teller.summary();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // The local date and time a run sees are the same on every machine (see SessionRunner::kClockStart).
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // Whatever goes wrong, the run ends with one line and an exit code, never an abort.
    try {
        // An exception caught here has unwound run(), so a temporary preferences folder is already
        // removed when the message is printed.
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sandbox-run: %s\n", e.what());
    } catch (...) {
        // Catches thrown values that don't derive from std::exception and so have no message to
        // show.
        std::fprintf(stderr, "sandbox-run: unexpected error\n");
    }
    // Reached only from the handlers, with the same status as a failed setup.
    return 1;
}
