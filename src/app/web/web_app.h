#pragma once

#include "app/app_host.h"
#include "app/desktop/widget_painter.h"
#include "app/front_end.h"
#include "app/runner/event_writer.h"
#include "app/session_recorder.h"
#include "app/web/reported_audio.h"

#include "host/audio/sdl/sdl_audio_backend.h"
#include "host/render/gl/gl_renderer.h"
#include "host/render/render_quality.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace app {

struct WebOptions {
    std::string data = "/data";
    std::string prefs = "/persistent/prefs.json";
    std::string scene;   // empty: the first of the build list
    std::string quality; // "auto", "low", "high"; empty: as the scene says
    bool shadows = true;
    bool storage = true; // false: the browser's storage could not be read (the store is in memory only)
    bool record = false; // record the session as a script that sandbox-run replays (finishRecording)
};

/// The game in a browser page: the same host, renderer, widgets, input mapping and advertisement cards as
/// the desktop window, in a frame that the browser calls at each animation frame. The page's events go to
/// the console as the headless runner writes them (one JSON object a line).
class WebApp {
  public:
    explicit WebApp(WebOptions options);
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;
    ~WebApp();

    /// Opens the canvas's GL context and the host, loads the first scene; false with a console line when
    /// the page cannot play.
    bool start();
    /// One frame: events, the world, drawing.
    void frame();
    /// Writes an "inspect" event for the object at `path` (as the runner's paths): whether it is there and
    /// active, its world position, and how many live siblings share its name. The page's console probe
    /// (`Module.ccall('sandbox_inspect', ...)`) for tests and for looking into a running game.
    void inspect(const std::string& path);
    /// Ends the recording (options.record) and writes it as a "recording" event: the session script, the
    /// hash of the world it ends in (which the script's replay prints too) and the hash after every frame,
    /// to find where a replay elsewhere parts from it.
    void finishRecording();
    /// Writes a "frameTimes" event: the frames run since the last one (or the start), and the mean
    /// milliseconds of each in the world's frame, in the renderer's draw call (the scene's traversal and its
    /// GL calls) and in painting the widgets, as the desktop's --fps reports them. For benchmarks.
    void reportFrameTimes();

  private:
    void syncPrefs();
    void draw(double dt);

    WebOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    EventWriter events_{stdout, EventWriter::Form::JsonLines};
    host::SdlAudioBackend speakers_;
    std::unique_ptr<ReportedAudio> audio_;
    std::unique_ptr<AppHost> host_;
    std::unique_ptr<FrontEnd> front_;
    std::unique_ptr<WidgetPainter> painter_;
    std::unique_ptr<host::GlRenderer> renderer_;
    host::QualityGovernor quality_;
    SessionRecorder recorder_;
    std::vector<std::string> frameHashes_; // while recording: the world's hash after each frame
    host::QualityMode sceneQuality_ = host::QualityMode::Auto;
    std::map<std::string, int, std::less<>> savedPrefs_; // what the browser's storage holds
    bool storageFailed_ = false;
    double last_ = 0;
    struct Spent {
        int frames = 0;
        double world = 0, draw = 0, paint = 0; // milliseconds
    } spent_;
    bool drewLast_ = false, interactive_ = false;
    bool closed_ = false;
};

} // namespace app
