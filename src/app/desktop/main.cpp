// sandbox: the game in a desktop window (OpenGL, Dear ImGui, SDL2 audio and input).

#include "app/desktop/desktop.h"
#include "host/prefs/preferences.h"
#include "host/render/render_quality.h"

#include <CLI/CLI.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Works in stages: the command line is parsed, the compound texts are checked, the preferences
// file is tested and perhaps removed, and the settings that depend on each other are derived
// before runDesktop starts. Malformed values return 2 before any file is touched, so a mistyped
// command with --reset removes nothing.
int run(int argc, char** argv) {
    CLI::App cli{"The destruction sandbox in a window."};
    app::DesktopOptions options;
    std::string windowed = "1280x720";
    cli.add_option("--windowed", windowed, "window size in pixels, WxH (default 1280x720)");
    cli.add_flag("--fullscreen", options.fullscreen, "fill the screen");
    cli.add_option("--data", options.data, "the data folder (scenes/, sounds/, pictures/)");
    cli.add_option("--scene", options.scene,
                   "the scene to start with (default: the first of the build list)");
    cli.add_option("--prefs", options.prefs,
                   "the preferences file (default: $XDG_DATA_HOME/sandbox/prefs.json, else "
                   "~/.local/share/sandbox/prefs.json)");
    bool reset = false;
    cli.add_flag(
        "--reset", reset,
        "start over: forget the stored preferences (consent, place, sound, progress) before starting");
    cli.add_option("--screenshot", options.screenshot, "write the last frame to this PNG file and quit");
    cli.add_option("--record", options.record,
                   "write the session's input to this file as a session script for sandbox-run; at the end "
                   "print the world's hash, which the replay's last line prints too");
    cli.add_option("--frames", options.frames, "quit after this many frames")->check(CLI::NonNegativeNumber);
    cli.add_option("--bench-boxes", options.benchBoxes,
                   "benchmark: add this many boxes and some particle systems, print frames a second")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--bench-particle-systems", options.benchParticleSystems,
                   "benchmark: particle systems to add")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--fps", options.reportFps,
                 "benchmark: draw without vsync and print frames a second when --frames is reached");
    cli.add_flag("--bench-bodies", options.benchBodies,
                 "benchmark: the boxes are rigid bodies on a floor, all but one in twenty asleep");
    cli.add_option(
           "--bench-debris", options.benchDebris,
           "benchmark: scatter this many pieces of debris (rigid bodies) over the gameplay rooms' floor")
        ->check(CLI::NonNegativeNumber);
    cli.add_option("--bench-break-all", options.benchBreakAll,
                   "benchmark: at the end of the warm-up, break every structure of the three environments in "
                   "the room on screen, each this many times over (sandbox-bench H's heap)")
        ->check(CLI::Range(0, 10));
    cli.add_flag("--bench-fixed-step", options.benchFixedStep,
                 "benchmark: every frame runs the game by 1/60 s however long it took, so that runs of "
                 "different builds play out the same (the same heap, at rest by the same frame)");
    cli.add_option(
        "--bench-per-frame", options.benchPerFrame,
        "benchmark: write each measured frame's figures to this file (columns: frame thread_cpu_ms "
        "world_ms draw_ms paint_ms shadow_map casters_drawn meshes draws)");
    // Taps, drags and touches are gathered as text and parsed further down into the one list
    // options.taps. Taps come first there, then drags, then touches, whatever their order on the
    // command line.
    std::vector<std::string> taps;
    cli.add_option("--tap", taps,
                   "click at a screen pixel in a frame and let go in the next: FRAME,X,Y (repeatable)");
    std::vector<std::string> drags;
    cli.add_option("--drag", drags,
                   "press at a pixel in a frame, move to a second pixel in the next and let go in a later "
                   "frame: FRAME,UNTIL,X,Y,X2,Y2 (repeatable)");
    std::vector<std::string> touches;
    cli.add_option(
        "--touch", touches,
        "a finger of a touch screen, down at a pixel in a frame, moved to a second pixel in the next "
        "and lifted in a later frame: FRAME,UNTIL,FINGER,X,Y,X2,Y2 (repeatable; fingers at once "
        "need ids of their own)");
    bool noShadows = false;
    cli.add_flag("--no-shadows", noShadows, "no shadows from the sun (faster on software rendering)");
    std::string quality;
    cli.add_option(
           "--quality", quality,
           "auto (default: the 3D scene's resolution and shadow detail follow the frame rate), low or "
           "high; overrides the scene's own setting")
        ->check(CLI::IsMember({"auto", "low", "high"}));
    bool noVsync = false;
    cli.add_flag("--no-vsync", noVsync, "draw as fast as possible");
    cli.add_flag("--overlay", options.overlay, "show the frame-time overlay from the start (F3 toggles it)");
    // The macro catches CLI11's parse errors and returns from run with the library's exit code, so
    // --help and refused values end here.
    CLI11_PARSE(cli, argc, argv);

    // sscanf returns how many numbers it converted: "1280x" gives 1 and is refused, as is "0x720"
    // for its zero width.
    if (std::sscanf(windowed.c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width <= 0 ||
        options.height <= 0) {
        std::fprintf(stderr, "--windowed takes WxH, e.g. 1280x720\n");
        return 2;
    }
    for (const std::string& tap : taps) {
        // The fields that FRAME,X,Y does not fill, among them until, toX and toY, keep their
        // defaults.
        app::DesktopOptions::Tap t{};
        if (std::sscanf(tap.c_str(), "%d,%f,%f", &t.frame, &t.x, &t.y) != 3 || t.frame < 0) {
            std::fprintf(stderr, "--tap takes FRAME,X,Y, e.g. 10,640,650\n");
            return 2;
        }
        options.taps.push_back(t);
    }
    for (const std::string& drag : drags) {
        app::DesktopOptions::Tap t{};
        // The pointer goes down in FRAME, moves in FRAME + 1 and lifts in UNTIL, so the three need
        // separate frames: 10,12 is accepted, while 10,11 would move and lift in the same frame.
        if (std::sscanf(drag.c_str(), "%d,%d,%f,%f,%f,%f", &t.frame, &t.until, &t.x, &t.y, &t.toX, &t.toY) !=
                6 ||
            t.frame < 0 || t.until <= t.frame + 1) {
            std::fprintf(stderr, "--drag takes FRAME,UNTIL,X,Y,X2,Y2 with UNTIL after FRAME + 1, e.g. "
                                 "10,40,1145,410,640,360\n");
            return 2;
        }
        options.taps.push_back(t);
    }
    for (const std::string& touch : touches) {
        app::DesktopOptions::Tap t{};
        // Read as a drag with a finger id in third place; a drag leaves t.finger at its default.
        // All seven values have to convert.
        if (std::sscanf(touch.c_str(), "%d,%d,%lld,%f,%f,%f,%f", &t.frame, &t.until, &t.finger, &t.x, &t.y,
                        &t.toX, &t.toY) != 7 ||
            t.frame < 0 || t.until <= t.frame + 1 || t.finger < 0) {
            std::fprintf(stderr, "--touch takes FRAME,UNTIL,FINGER,X,Y,X2,Y2 with UNTIL after FRAME + 1 and "
                                 "FINGER from 0, e.g. 10,40,0,205,155,265,155\n");
            return 2;
        }
        options.taps.push_back(t);
    }
    const std::filesystem::path prefs =
        options.prefs.empty() ? host::Preferences::defaultPath() : std::filesystem::path(options.prefs);
    // Tested before the reset, so a path reported as unusable ends the run with nothing removed.
    if (const auto problem = host::Preferences::unusable(prefs)) {
        std::fprintf(stderr, "sandbox: preferences: %s\n", problem->c_str());
        return app::kExitDataError;
    }
    if (reset) {
        std::error_code ec;
        // With an error_code, remove reports failure without throwing. It also returns false when
        // there was no file, but then ec is clear and nothing is printed. A failed removal is only
        // reported, and the run goes on with the file still there.
        if (std::filesystem::remove(prefs, ec))
            std::fprintf(stderr, "sandbox: %s removed; starting over\n", prefs.string().c_str());
        else if (ec)
            std::fprintf(stderr, "sandbox: %s could not be removed: %s\n", prefs.string().c_str(),
                         ec.message().c_str());
    }
    // Empty means the option was not given, and options.quality is left alone so that the scene's
    // own setting can stand. The IsMember check has already refused other words, so the last
    // branch is reached only by "auto".
    if (!quality.empty())
        options.quality = quality == "low"    ? host::QualityMode::Low
                          : quality == "high" ? host::QualityMode::High
                                              : host::QualityMode::Auto;
    // The picture is of the last frame, so there has to be one: without a count the run is a
    // single frame. This comes before the benchmark's default below, so --screenshot with
    // --bench-boxes runs 1 frame, not 300.
    if (!options.screenshot.empty() && options.frames == 0) options.frames = 1;
    // A benchmark measures drawing, not the display's refresh.
    if (options.benchBoxes > 0) options.reportFps = true;
    // Needs reportFps in its final state: --bench-boxes 100 alone has just set it, which turns
    // vsync off without --no-vsync.
    options.vsync = !noVsync && !options.reportFps;
    options.shadows = !noShadows;
    // The frame rate is printed when the frame count is reached, so a benchmark needs an end. An
    // explicit --frames 50 is kept.
    if (options.benchBoxes > 0 && options.frames == 0) options.frames = 300;
    return app::runDesktop(options);
}

} // namespace

// The allocator is set up before run so that the setting covers the blocks run allocates. Giving
// the threshold a value is also what stops glibc from adjusting it by itself.
int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Blocks of 128 KiB and more (render targets, the software renderer's per-frame buffers, the physics'
    // growing arrays) are mapped and unmapped on their own. By default the allocator raises that bound
    // to the largest block freed so far, after which such blocks are cut from the heap and leave it
    // fragmented: with a few thousand pieces of debris the heap then grew by a fifth.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // Whatever goes wrong, the game ends with one line and an exit code, never an abort.
    try {
        // The value run returns becomes the process's exit code, so its 2 for a malformed option
        // and kExitDataError for bad preferences reach the shell unchanged.
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sandbox: %s\n", e.what());
    } catch (...) {
        // Reached only by something thrown that does not derive from std::exception, so there is
        // no message to print.
        std::fprintf(stderr, "sandbox: unexpected error\n");
    }
    // Both handlers fall through to here, so an exception that escapes run ends the process with
    // 1.
    return 1;
}
