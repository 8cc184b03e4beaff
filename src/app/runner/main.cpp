// sandbox-run: plays a session script against the real scenes, headless, and writes what happens as
// JSON lines (see docs/session-runner.md).

#include "app/app_host.h"
#include "app/runner/event_writer.h"
#include "app/runner/session_runner.h"
#include "app/runner/session_script.h"

#include "host/ads/ad_service.h"
#include "host/ads/stand_in_network.h"
#include "host/audio/recording_backend.h"
#include "host/data/scene_manager.h"
#include "host/input/input.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

/// A fresh preferences file that is removed when the run ends.
struct TemporaryPrefs {
    std::filesystem::path dir;
    TemporaryPrefs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-run-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
    }
    ~TemporaryPrefs() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Plays a session script against the scenes of a data folder, headless."};
    std::string data = "data", scene, session, prefs, screen = "1280x720";
    double dt = 1.0 / 60.0;
    bool readable = false;
    cli.add_option("--data", data, "the data folder (scenes/, sounds/)");
    cli.add_option("--scene", scene, "the scene to start with (default: the first of the build list)");
    cli.add_option("--session", session, "the session script")->required();
    cli.add_option("--prefs", prefs, "the preferences file (default: a fresh temporary one)");
    cli.add_option("--dt", dt, "unscaled seconds per frame")->check(CLI::PositiveNumber);
    cli.add_option("--screen", screen, "screen size in pixels, WxH");
    cli.add_flag("--readable", readable, "write events as lines for people instead of JSON");
    CLI11_PARSE(cli, argc, argv);

    int width = 0, height = 0;
    if (std::sscanf(screen.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "--screen takes WxH, e.g. 1280x720\n");
        return 2;
    }

    std::string text;
    if (!app::readScriptFile(session, text)) {
        std::fprintf(stderr, "%s: cannot be read\n", session.c_str());
        return 2;
    }
    std::vector<app::SessionCommand> commands;
    app::ScriptError scriptError;
    if (!app::parseSessionScript(text, commands, scriptError)) {
        std::fprintf(stderr, "%s:%d: %s\n", session.c_str(), scriptError.line, scriptError.message.c_str());
        return 2;
    }

    TemporaryPrefs temporary;
    const std::filesystem::path prefsFile =
        prefs.empty() ? temporary.dir / "prefs.json" : std::filesystem::path(prefs);

    app::EventWriter events(stdout,
                            readable ? app::EventWriter::Form::Readable : app::EventWriter::Form::JsonLines);
    host::RecordingAudioBackend audio;
    audio.setListener([&events](const host::RecordingAudioBackend::Event& e) {
        events.emit({{"kind", "audio"}, {"event", e.event}, {"source", e.source}, {"clip", e.clip}});
    });
    app::AppHost host(audio, prefsFile, [&events](host::Platform& platform) {
        (void)platform.log.addSink([&events](std::string_view line) {
            events.emit({{"kind", "log"}, {"text", line}});
        });
        platform.webPages.setLauncher([&events](const std::string& url) {
            events.emit({{"kind", "url"}, {"url", url}});
            return true;
        });
    });
    events.setWorld(&host.world());
    host.world().input().setScreenSize(width, height);
    host.world().scenes().onLoaded([&events](const std::string& name, int buildIndex) {
        events.emit({{"kind", "scene"}, {"name", name}, {"buildIndex", buildIndex}});
    });

    std::string error;
    if (!host.openData(data, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (host::StandInAdNetwork* ads = host.world().ads().standIn())
        ads->setActionListener([&events](const host::StandInAdNetwork::Action& a) {
            events.emit({{"kind", "ad"},
                         {"event", a.event},
                         {"format", host::adFormatName(a.format)},
                         {"unit", a.unit}});
        });
    app::SessionRunner runner(host, events, {scene, session, dt});
    return runner.run(commands);
}
