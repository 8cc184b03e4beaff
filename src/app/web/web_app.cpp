/*
 * Runs the game in the page: start() builds the window, sound, host, optional recording and
 * renderer, and the browser then calls frame() again and again. A frame goes from input to the
 * recorder, the world, the saving of preferences and last the drawing, and this order is what lets
 * a recording replay. Events of the game leave through one writer, and the callbacks set up in
 * start() capture this object, so it must stay at its address while they can run.
 */
#include "app/web/web_app.h"

#include "app/web/browser.h"
#include "app/world_digest.h"

#include "host/ads/ad_service.h"
#include "host/ads/stand_in_network.h"
#include "host/data/scene_manager.h"
#include "host/input/input.h"
#include "host/prefs/player_settings.h"
#include "host/render/gl/gl.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"
#include "host/ui/ui_system.h"

#include <emscripten.h>
#include <emscripten/html5_webgl.h>
#include <imgui.h>
#include <imgui/backends/imgui_impl_opengl3.h>
#include <imgui/backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace app {

namespace {
constexpr const char* kRecording = "/tmp/session.txt"; // in the page's memory only
} // namespace

WebApp::WebApp(WebOptions options) : options_(std::move(options)) {}

WebApp::~WebApp() {
    // start() makes the renderer last, so its presence means that the painter and both ImGui
    // backends exist as well. They go before the context, which their GL clean-up needs.
    if (renderer_) {
        renderer_.reset();
        painter_.reset();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    // Either may be null when start() stopped early.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool WebApp::start() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "sandbox: no video (%s)\n", SDL_GetError());
        return false;
    }
    // The browser's WebGL 2 is OpenGL ES 3.0. The page's style sizes the canvas; SDL follows it, in device
    // pixels.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    // SDL reads these attributes when it creates the window and context, so they are set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("Sandbox", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 390, 844,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "sandbox: no canvas (%s)\n", SDL_GetError());
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::fprintf(stderr, "sandbox: no WebGL 2 context (%s)\n", SDL_GetError());
        return false;
    }
    // GL_RENDERER names the browser; the rasteriser under it (which the renderer asks for, to stretch a
    // scaled scene the cheap way on a software one) is named through this extension, where it is offered.
    (void)emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                            "WEBGL_debug_renderer_info");

    // Made before the host, which is given a reference to it.
    audio_ = std::make_unique<ReportedAudio>(
        speakers_, [this](const char* event, const std::string& source, const std::string& clip) {
            events_.emit({{"kind", "audio"}, {"event", event}, {"source", source}, {"clip", clip}});
        });
    host_ = std::make_unique<AppHost>(*audio_, options_.prefs, [this](host::Platform& platform) {
        (void)platform.log.addSink([this](std::string_view line) {
            events_.emit({{"kind", "log"}, {"text", line}});
        });
        platform.webPages.setLauncher([this](const std::string& url) {
            events_.emit({{"kind", "url"}, {"url", url}});
            return browser::openTab(url);
        });
    });
    events_.setWorld(&host_->world());
    host::Log& log = host_->platform().log;
    if (!options_.storage)
        log.write("browser storage could not be read; preferences are kept for this visit only");
    // What the browser's storage holds already; syncPrefs() writes only when the values differ
    // from this.
    savedPrefs_ = host_->prefs().values();
    // The browser starts sound only after a touch: the device opens now and is heard from the first one.
    (void)speakers_.open(log, [this](std::string_view name) { return host_->audio().clipFile(name); });
    // Only a flag: a quit can come from inside the world's frame, which must finish before frame()
    // acts on it.
    host_->platform().app.onQuit([this] { closed_ = true; });
    log.write(std::string("video: ") + SDL_GetCurrentVideoDriver() + ", " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    front_ = std::make_unique<FrontEnd>(*host_, window_, recorder_);
    if (options_.record) {
        // Taken before the scene loads and any frame runs, so the script begins with the
        // preferences the recorded run began with.
        SessionRecorder::Start start{
            options_.scene, front_->width(), front_->height(), {}, host_->world().time().maximumDeltaTime()};
        for (const auto& [key, value] : host_->prefs().values())
            start.prefs[key] = value;
        std::string error;
        if (!recorder_.open(kRecording, start, error)) {
            std::fprintf(stderr, "sandbox: %s\n", error.c_str());
            return false;
        }
        // Set once the file is open, so input is queued only for a recording that exists.
        host_->world().input().setListener(&recorder_);
    }
    if (host::StandInAdNetwork* ads = host_->world().ads().standIn())
        ads->setActionListener([this](const host::StandInAdNetwork::Action& a) {
            events_.emit({{"kind", "ad"},
                          {"event", a.event},
                          {"format", host::adFormatName(a.format)},
                          {"unit", a.unit}});
        });
    // Registered before the first scene is loaded below, so that scene is not missed. A scene
    // without a quality setting counts as Auto.
    host_->world().scenes().onLoaded([this](const std::string& name, int buildIndex) {
        const host::RenderQuality* setting = host::RenderQuality::find(host_->world());
        sceneQuality_ = setting ? setting->mode : host::QualityMode::Auto;
        events_.emit({{"kind", "scene"}, {"name", name}, {"buildIndex", buildIndex}});
    });
    std::string error;
    // When the data does not open, no scene is tried and `error` keeps the first reason.
    if (!host_->openData(options_.data, error) || !host_->loadFirstScene(options_.scene, error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return false;
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // ImGui would otherwise keep its own settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    ImGui_ImplOpenGL3_Init("#version 300 es");
    painter_ = std::make_unique<WidgetPainter>(options_.data, log);
    try {
        renderer_ = std::make_unique<host::GlRenderer>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sandbox: %s\n", e.what());
        return false;
    }
    renderer_->setShadows(options_.shadows);
    // Read at the very end, so that the time spent loading is not part of the first frame's dt.
    last_ = emscripten_get_now() / 1000;
    return true;
}

void WebApp::syncPrefs() {
    // Compares the whole set of values, so a key that was removed counts as a change too.
    if (host_->prefs().values() == savedPrefs_ || !options_.storage) return;
    // Updated when the write is asked for, not when it ends; otherwise the frames in between would
    // ask again for the same values.
    savedPrefs_ = host_->prefs().values();
    browser::syncStorage([this](bool ok, const std::string& error) {
        if (ok || storageFailed_) return;
        storageFailed_ = true; // one line, however many writes follow
        host_->platform().log.write("could not save preferences to browser storage: " + error);
    });
}

void WebApp::frame() {
    if (closed_) return;
    // Input comes before recorder_.frame(), which writes the lines queued so far as belonging to
    // this frame.
    front_->pollEvents({});
    const double now = emscripten_get_now() / 1000;
    const double dt = now - last_;
    last_ = now;
    // Recorded before the world runs: what the world's own frame adds to the recorder belongs to
    // the next one. Does nothing when no recording is open.
    recorder_.frame(dt);
    host_->world().runFrame(dt);
    ++spent_.frames;
    // `now` is in seconds and the browser's clock in milliseconds, hence the factor of 1000.
    spent_.world += emscripten_get_now() - now * 1000;
    // One digest after each recorded frame, so that a replay can be compared frame by frame and
    // the first difference found.
    if (recorder_.isOpen()) frameHashes_.push_back(worldDigest(host_->world()));
    // Before the test for a quit, so that preferences changed in the last frame are still sent to
    // storage.
    syncPrefs();
    if (closed_) {
        emscripten_cancel_main_loop();
        browser::showClosingPage();
        return;
    }
    // A hidden page still runs its world; only the drawing is left out.
    if (!front_->hidden()) draw(dt);
    drewLast_ = !front_->hidden();
}

// Reports how many live siblings share the name as well as the object found, since a path alone
// cannot tell twins apart. "/A/B/C" looks for "C" among the children of "/A/B"; "/A" has an empty
// parent path and is sought among the roots.
void WebApp::inspect(const std::string& path) {
    host::World& world = host_->world();
    const std::size_t slash = path.find_last_of('/');
    const std::string parentPath = slash == std::string::npos ? "" : path.substr(0, slash);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::vector<host::SceneObject*>* siblings = &world.roots();
    if (!parentPath.empty()) {
        host::SceneObject* parent = world.find(parentPath);
        // A parent that does not exist leaves no list, and the count stays 0.
        siblings = parent ? &parent->transform().children() : nullptr;
    }
    int count = 0;
    if (siblings)
        for (const host::SceneObject* s : *siblings)
            if (!s->destroyed() && s->name() == name) ++count;
    nlohmann::ordered_json event{{"kind", "inspect"}, {"path", path}, {"count", count}};
    // Without an object the event still goes out, with the count but no position or active state.
    if (const host::SceneObject* o = world.find(path)) {
        const host::Vector3 p = o->transform().position();
        event["activeInHierarchy"] = o->activeInHierarchy();
        event["position"] = tidyNumbers(nlohmann::json::array({p.x, p.y, p.z}));
    }
    events_.emit(event);
}

void WebApp::finishRecording() {
    if (!recorder_.isOpen()) return;
    // Taken off first: a closed recorder would go on queueing input lines that no frame writes.
    host_->world().input().setListener(nullptr);
    // Closing adds the final lines and flushes the file, so it must come before the script is read
    // back.
    const bool written = recorder_.close();
    std::ifstream in(kRecording);
    std::ostringstream script;
    script << in.rdbuf();
    events_.emit({{"kind", "recording"},
                  {"written", written},
                  {"script", script.str()},
                  {"hash", worldDigest(host_->world())},
                  {"frameHashes", frameHashes_}});
}

void WebApp::reportFrameTimes() {
    // At least 1, so a report before the first frame does not divide by zero. Frames that were not
    // drawn count too: 6 ms of drawing over 4 frames, 2 of them hidden, gives 1.5.
    const double frames = std::max(1, spent_.frames);
    events_.emit({{"kind", "frameTimes"},
                  {"frames", spent_.frames},
                  {"worldMs", spent_.world / frames},
                  {"drawMs", spent_.draw / frames},
                  {"paintMs", spent_.paint / frames}});
    // Each report covers the frames since the one before.
    spent_ = {};
}

void WebApp::draw(double dt) {
    // A quality named in the options wins over the scene's own setting, which applies when the
    // option is none of the three words.
    quality_.setMode(options_.quality == "auto"   ? host::QualityMode::Auto
                     : options_.quality == "low"  ? host::QualityMode::Low
                     : options_.quality == "high" ? host::QualityMode::High
                                                  : sceneQuality_);
    // After a frame that was not drawn, dt says nothing about the cost of drawing and must not
    // move the quality level.
    if (drewLast_) quality_.addFrame(dt);
    renderer_->setRenderScale(quality_.level().renderScale);
    renderer_->setShadowMapSize(quality_.level().shadowMapSize);
    renderer_->setPointLightLimit(quality_.level().pointLights);
    // Read again for each drawn frame, so a change in the settings shows without a restart.
    renderer_->setShakeStrength(host::PlayerSettings::read(host_->prefs()).shakeStrength());
    const double drawing = emscripten_get_now();
    renderer_->draw(host_->world(), front_->width(), front_->height());
    const double painting = emscripten_get_now();
    spent_.draw += painting - drawing;
    ImGui_ImplOpenGL3_NewFrame();
    // Must follow the backend's NewFrame, which uploads the font texture the first time; after
    // that the copy in main memory is no longer needed.
    ImGui::GetIO().Fonts->ClearTexData();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // The widgets go to the background list and the cards to the foreground list, so the cards lie
    // on top.
    painter_->paint(host_->world(), *ImGui::GetBackgroundDrawList(), front_->pointsPerPixel());
    front_->cards().paint(*ImGui::GetForegroundDrawList(), *painter_->font(), front_->pointsPerPixel());
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    spent_.paint += emscripten_get_now() - painting;
    // Reached only once a frame is fully drawn, so a page that starts hidden keeps its loading bar
    // until it is shown.
    if (!interactive_) {
        interactive_ = true;
        browser::markInteractive();
    }
}

} // namespace app
