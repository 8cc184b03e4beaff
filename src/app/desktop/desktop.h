#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {
enum class QualityMode;
}

namespace app {

struct DesktopOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string data = "data";
    std::string scene;      // empty: the first of the build list
    std::string prefs;      // empty: the user's data directory
    std::string screenshot; // write the last frame here as PNG, then quit
    std::string record;     // write the session's input here as a script that sandbox-run replays
    int frames = 0;         // quit after this many frames (0: run until closed)
    bool vsync = true;      // off: as fast as it goes (benchmarks)
    bool overlay = false;   // the frame-time overlay from the start (F3 toggles it)
    bool shadows = true;    // the sun's shadows (a software renderer spends about half its frame on them)
    std::optional<host::QualityMode> quality; // none: as the scene's RenderQuality says (auto without)
    int benchBoxes = 0;     // > 0: add this many boxes and some particle systems, report frames a second
    bool reportFps = false; // print frames a second at the end (benchmarks); implied by benchBoxes
    int benchParticleSystems = 5;
    bool benchBodies = false; // the boxes are rigid bodies on a floor, all but one in twenty asleep
    int benchDebris = 0;      // > 0: scatter this many pieces of debris over the gameplay rooms' floor
    int benchBreakAll = 0;    // > 0: break everything there is, this many times over, when measuring starts
    bool benchFixedStep = false; // every frame runs the world by 1/60 s, however long it took
    std::string benchPerFrame;   // not empty: each measured frame's figures go to this file, a line each
    /// Presses the mouse (or a finger) at a screen pixel in one frame and releases it in the next, through
    /// SDL's event queue like a real click (tests and recorded demos). A drag holds it until frame `until`,
    /// having moved to (toX, toY) in the frame after the press.
    struct Tap {
        int frame;
        float x, y;
        int until = -1; // -1: the next frame
        float toX = 0, toY = 0;
        long long finger = -1; // -1: the mouse; else the SDL finger id of a touch
    };
    std::vector<Tap> taps;
};

/// Exit codes of runDesktop beside 0.
inline constexpr int kExitDataError = 1;
inline constexpr int kExitNoDisplay = 3;

/// The desktop game: a window drawn with OpenGL and Dear ImGui, heard through SDL2's audio, played with
/// mouse, touch, keyboard and gamepad. Returns the process exit code.
[[nodiscard]] int runDesktop(const DesktopOptions& options);

} // namespace app
