/*
 * Runs the game in an SDL window: it opens the window and its GL context, builds the host and
 * loads the first scene, makes the renderer, then loops over frames until something asks to stop.
 * Each step of the set-up uses what the step before made, so their order is fixed, and a step's
 * nonzero code ends the run at once. A frame queues scripted taps, polls events, advances the
 * world by the time since the last frame, and draws at the quality governor's current level.
 * Drawing goes in layers: the 3D scene, widgets, advertisement cards, overlay.
 */
#include "app/desktop/desktop.h"

#include "app/app_host.h"
#include "app/desktop/desktop_bench.h"
#include "app/desktop/widget_painter.h"
#include "app/front_end.h"
#include "app/session_recorder.h"
#include "app/world_digest.h"

#include "host/audio/sdl/sdl_audio_backend.h"
#include "host/data/scene_manager.h"
#include "host/input/input.h"
#include "host/prefs/player_settings.h"
#include "host/render/gl/gl.h"
#include "host/render/gl/gl_renderer.h"
#include "host/render/render_quality.h"
#include "host/scene/world.h"
#include "host/ui/ui_system.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui/backends/imgui_impl_opengl3.h>
#include <imgui/backends/imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>

namespace app {

namespace {

// Initialises SDL for as long as the object lives. A failed start does not throw but leaves `ok`
// false, which openWindow checks before it uses the video driver; SDL allows SDL_Quit after a
// failed start too. Copying is deleted because a second destructor would shut SDL down under the
// first object.
struct SdlSession {
    bool ok;
    SdlSession() : ok(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0) {}
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() { SDL_Quit(); }
};

// SDL handles are owned through unique_ptr with these deleters. unique_ptr calls them only for a
// non-null handle, so a Desktop whose set-up stopped half way is torn down like a complete one.
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct ContextDeleter {
    void operator()(void* c) const { SDL_GL_DeleteContext(c); }
};
struct ControllerDeleter {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
using Window = std::unique_ptr<SDL_Window, WindowDeleter>;
using Context = std::unique_ptr<void, ContextDeleter>;
using Controller = std::unique_ptr<SDL_GameController, ControllerDeleter>;

// Dear ImGui's context with its SDL and OpenGL back ends. The GL context must be current here and
// both arguments must outlive this object, since the destructor still frees GL objects.
struct ImGuiSession {
    ImGuiSession(SDL_Window* window, void* context) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Null names keep ImGui from writing its settings and log files into the working
        // directory.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        // Without this flag the SDL back end would set the mouse cursor's shape and visibility
        // itself.
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        ImGui_ImplSDL2_InitForOpenGL(window, context);
        // The shader version goes with the 3.3 core context that openWindow asks for.
        ImGui_ImplOpenGL3_Init("#version 330 core");
    }
    ImGuiSession(const ImGuiSession&) = delete;
    ImGuiSession& operator=(const ImGuiSession&) = delete;
    // The back ends still use the ImGui context while they shut down, so it goes last.
    ~ImGuiSession() {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
};

/// Frame times of the last couple of seconds, for the overlay.
class FrameTimes {
  public:
    // A ring of 120 slots: the write position wraps while the count stops at 120, so the 121st
    // time overwrites slot 0, the oldest.
    void add(double seconds) {
        times_[next_] = float(seconds);
        next_ = (next_ + 1) % times_.size();
        count_ = std::min(count_ + 1, times_.size());
    }
    // The slots fill from 0 upwards, so the first count_ of them hold data whether or not the ring
    // has wrapped, and their order does not matter to a mean. With no times yet it gives 0, which
    // drawOverlay tests for before it divides.
    [[nodiscard]] float average() const {
        return count_ ? std::accumulate(times_.begin(), times_.begin() + long(count_), 0.0f) / float(count_)
                      : 0;
    }
    [[nodiscard]] float worst() const {
        return count_ ? *std::max_element(times_.begin(), times_.begin() + long(count_)) : 0;
    }
    /// Oldest first.
    [[nodiscard]] float at(std::size_t k) const {
        // Starts count_ slots behind the write position. With 3 times stored, next_ is 3 and at(0)
        // reads slot (3 + 120 - 3) % 120 = 0; with a full ring and next_ 5 it reads slot 5, the
        // next to be overwritten. Adding the size before subtracting keeps the unsigned sum from
        // going below zero. `k` must be below size().
        return times_[(next_ + times_.size() - count_ + k) % times_.size()];
    }
    [[nodiscard]] std::size_t size() const { return count_; }

  private:
    std::array<float, 120> times_{};
    std::size_t next_ = 0, count_ = 0;
};

// Holds the state of one run. The window, host and renderer members start empty and are filled by
// openWindow, buildHost and openRenderer in turn, so the frame methods may use them untested only
// once all three have returned 0.
class Desktop {
  public:
    explicit Desktop(const DesktopOptions& options) : options_(options), bench_(options) {}
    int run();

  private:
    // Each returns 0, or the exit code when the run cannot go on.
    int openWindow();
    int buildHost();
    int openRenderer();
    /// One frame: input, the world's frame, drawing, pacing. False when the run ends after it.
    bool frame();
    /// Draws the frame that has just run; false (and the exit code set) when its screenshot fails.
    bool draw(Uint64 started, Uint64 ran, bool lastFrame);
    void pace(Uint64 started);
    int finish();

    /// The events the front end leaves: quitting, the overlay's key, focus, the phone's app states, gamepads.
    void handle(const SDL_Event& e);
    void drawOverlay(ImDrawList& draw, float k);
    void pushTaps(int frame);

    // A reference, so the options must outlive this object, as they do in runDesktop.
    const DesktopOptions& options_;
    DesktopBench bench_;
    // Declared in the order they are made, so that each goes before what it was made with.
    SdlSession sdl_;
    Window window_;
    Context context_;
    std::vector<Controller> controllers_;
    // Must outlive host_, whose world may still hold a pointer to it as the input's listener when
    // a run ends early.
    SessionRecorder recorder_;
    std::unique_ptr<host::SdlAudioBackend> audio_;
    std::unique_ptr<AppHost> host_;
    std::unique_ptr<FrontEnd> front_;
    std::optional<ImGuiSession> imgui_;
    std::unique_ptr<WidgetPainter> painter_;
    std::unique_ptr<host::GlRenderer> renderer_;

    std::string_view driver_;
    bool vsync_ = false;
    int refresh_ = 60;
    double frequency_ = 1;
    // The performance counter at the previous frame's start; differences divided by `frequency_`
    // are seconds.
    Uint64 last_ = 0;
    int frame_ = 0;
    bool drewLast_ = false; // the previous frame was drawn, so dt is the time of a drawn frame
    // Mesa's no-op driver (GALLIUM_NOOP=1), which draws nothing and so measures the frame's processor
    // time without the rasteriser, fails inside the widget backend's buffer upload: widgets are built
    // there but not handed to GL.
    bool noOpDriver_ = false;
    // Set by draw when the screenshot cannot be written; a nonzero value makes run skip finish.
    int exitCode_ = 0;
    FrameTimes frameTimes_;
    host::QualityGovernor quality_;
    bool quit_ = false, overlay_ = false;
};

void Desktop::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_KEYDOWN:
        // Key repeat is ignored, or holding F3 would flip the overlay on and off.
        if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat) overlay_ = !overlay_;
        break;
    case SDL_WINDOWEVENT:
        // A window without the focus is in the background, heard unless it is minimised too.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) front_->setForeground(false, !front_->hidden());
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) front_->setForeground(true, true);
        break;
    // Here the whole app leaves the screen, so unlike a window that only lost the focus it is not
    // heard either.
    case SDL_APP_WILLENTERBACKGROUND:
        front_->setForeground(false, false);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        front_->setForeground(true, true);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // `which` is a device index in this event but an instance id in the removal below, so a
        // removed gamepad is found by asking each open controller for its joystick's id. SDL also
        // sends this event for gamepads connected before the start. One that cannot be opened is
        // ignored.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.emplace_back(c);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // Erasing the pointer closes the controller through its deleter.
        std::erase_if(controllers_, [&e](const Controller& c) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) == e.cdevice.which;
        });
        break;
    default:
        break;
    }
}

// Turns each scripted tap into at most one SDL event a frame. A tap at frame 10 gives a press at
// 10 and a release at 11; a drag from 10 until 20 gives a press at 10, a move to its end point at
// 11 and a release there at 20. frame() calls this just before polling, so that an event is
// handled in the frame it was meant for.
void Desktop::pushTaps(int frame) {
    for (const DesktopOptions::Tap& tap : options_.taps) {
        const bool drag = tap.until >= 0;
        const int release = drag ? tap.until : tap.frame + 1;
        const bool down = tap.frame == frame, up = release == frame, move = drag && tap.frame + 1 == frame;
        if (!down && !up && !move) continue;
        // Only the press of a drag is at the start point; what follows is at the end point.
        const bool moved = drag && !down;
        const float x = moved ? tap.toX : tap.x, y = moved ? tap.toY : tap.y;
        SDL_Event e{};
        if (tap.finger >= 0) {
            // A touch screen's finger, in SDL's normalised window coordinates.
            e.type = down ? SDL_FINGERDOWN : up ? SDL_FINGERUP : SDL_FINGERMOTION;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = tap.finger;
            // Pixels divided by the screen's size in pixels: 640 on a screen 1280 wide becomes
            // 0.5.
            e.tfinger.x = x / float(front_->width());
            e.tfinger.y = y / float(front_->height());
            e.tfinger.pressure = 1;
            e.tfinger.windowID = SDL_GetWindowID(window_.get());
        } else if (move) {
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(window_.get());
            e.motion.state = SDL_BUTTON_LMASK;
            // Mouse events are in window coordinates, so pixels are multiplied by points per
            // pixel: at 0.5, pixel 300 becomes 150.
            e.motion.x = int(x * front_->pointsPerPixel());
            e.motion.y = int(y * front_->pointsPerPixel());
        } else {
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = SDL_GetWindowID(window_.get());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = int(x * front_->pointsPerPixel());
            e.button.y = int(y * front_->pointsPerPixel());
        }
        // SDL copies the event into its queue, so the local may go out of scope.
        SDL_PushEvent(&e);
    }
}

// Draws a panel in the top left corner with four lines of figures and a graph of frame times.
// Sizes are worked out in pixels and multiplied by `k` into ImGui's points. It has to come after
// the renderer's draw in the same frame, because it shows the counts that draw left in stats().
void Desktop::drawOverlay(ImDrawList& draw, float k) {
    ImFont& font = *painter_->font();
    // An interface scale below 1 does not shrink the text.
    const float scale = std::max(1.0f, host_->world().ui().scale());
    const float size = 18 * scale * k, pad = 8 * scale * k;
    const float average = frameTimes_.average();
    const host::RenderStats& s = renderer_->stats();
    char lines[4][160];
    std::snprintf(lines[0], sizeof lines[0], "%.1f fps  %.2f ms  (worst %.2f ms)",
                  average > 0 ? 1 / average : 0.0, average * 1000.0, frameTimes_.worst() * 1000.0);
    std::snprintf(lines[1], sizeof lines[1], "%zu meshes  %zu particles  %d draws", s.meshInstances,
                  s.particles, s.drawCalls);
    std::snprintf(lines[2], sizeof lines[2], "lights %d + %d  shadows %s  voices %zu", s.directionalLights,
                  s.pointLights,
                  !options_.shadows  ? "off"
                  : s.shadowMapDrawn ? "drawn"
                                     : "kept",
                  audio_->activeVoices());
    const char* mode = qualityName(quality_.mode());
    std::snprintf(lines[3], sizeof lines[3], "%dx%d (3D %dx%d, %s, shadow map %d)  ui x%.2f  %s",
                  front_->width(), front_->height(), s.sceneWidth, s.sceneHeight, mode,
                  renderer_->shadowMapSize(), double(host_->world().ui().scale()),
                  host_->world().inForeground() ? "foreground" : "background");
    // The widest line sets the panel's width, so the panel changes width with its figures.
    float textWidth = 0;
    for (const char* line : lines)
        textWidth = std::max(textWidth, font.CalcTextSizeA(size, FLT_MAX, 0, line).x);
    const float graphHeight = 40 * scale * k;
    const ImVec2 origin{pad, pad};
    // Four lines of text, the graph and three pads: with scale and k both 1 that is 82.8 + 40 +
    // 24, so 146.8 points high.
    const ImVec2 end{origin.x + textWidth + 2 * pad, origin.y + 4 * size * 1.15f + graphHeight + 3 * pad};
    draw.AddRectFilled(origin, end, IM_COL32(0, 0, 0, 160), 6 * k);
    for (int i = 0; i < 4; ++i)
        draw.AddText(&font, size, {origin.x + pad, origin.y + pad + float(i) * size * 1.15f},
                     IM_COL32(255, 255, 255, 235), lines[i]);
    // Frame times, with the 60 fps budget as a line.
    const float left = origin.x + pad, right = end.x - pad, bottom = end.y - pad;
    // The graph's full height stands for 33.3 ms, so the 16.7 ms line runs through its middle and
    // longer frames are cut off at the top.
    const float msPerPixel = 33.3f / graphHeight;
    draw.AddLine({left, bottom - 16.7f / msPerPixel}, {right, bottom - 16.7f / msPerPixel},
                 IM_COL32(120, 255, 120, 120));
    const std::size_t n = frameTimes_.size();
    // Each segment joins two neighbouring times, so the loop starts at 1. With fewer than two
    // times nothing is drawn, which also keeps the divisor size() - 1 from being 0. The graph
    // spans the panel however few times there are.
    for (std::size_t i = 1; i < n; ++i) {
        const float x0 = left + (right - left) * float(i - 1) / float(frameTimes_.size() - 1);
        const float x1 = left + (right - left) * float(i) / float(frameTimes_.size() - 1);
        const float y0 = bottom - std::min(graphHeight, frameTimes_.at(i - 1) * 1000 / msPerPixel);
        const float y1 = bottom - std::min(graphHeight, frameTimes_.at(i) * 1000 / msPerPixel);
        draw.AddLine({x0, y0}, {x1, y1}, IM_COL32(255, 210, 90, 255), 1.5f * k);
    }
}

// A set-up failure returns at once without finish, since there is nothing to report. The loop's
// body is empty because frame does the work in the condition.
int Desktop::run() {
    if (const int code = openWindow()) return code;
    if (const int code = buildHost()) return code;
    if (const int code = openRenderer()) return code;
    while (!quit_ && frame()) {
    }
    return exitCode_ ? exitCode_ : finish();
}

// Leaves a window whose OpenGL 3.3 context is current, which the next two steps need for their GL
// calls.
int Desktop::openWindow() {
    if (!sdl_.ok) {
        std::fprintf(stderr, "sandbox: no display (%s)\n", SDL_GetError());
        return kExitNoDisplay;
    }
    // Without a display SDL falls back to drivers that draw nowhere; that is no window unless asked for.
    driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A driver named through SDL_VIDEODRIVER was asked for, so a run with it set to `offscreen`
    // goes on, while the same driver picked by SDL itself ends the run.
    if ((driver_ == "offscreen" || driver_ == "dummy" || driver_ == "evdev") &&
        !SDL_getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "sandbox: no display (SDL found only its '%s' video driver)\n", driver_.data());
        return kExitNoDisplay;
    }
    // SDL uses these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // With high DPI allowed, the drawable may have more pixels than the window has points, so the
    // two kinds of coordinates must not be mixed.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(SDL_CreateWindow("Sandbox", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                   options_.height, flags));
    if (!window_) {
        std::fprintf(stderr, "sandbox: no display (%s)\n", SDL_GetError());
        return kExitNoDisplay;
    }
    context_.reset(SDL_GL_CreateContext(window_.get()));
    if (!context_) {
        std::fprintf(stderr, "sandbox: no OpenGL 3.3 context (%s)\n", SDL_GetError());
        return kExitNoDisplay;
    }
    // Vsync caps the frame rate; adaptive first, so a late frame tears rather than halving the rate.
    vsync_ = options_.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    // Set explicitly, since the driver's default may be to wait for the display.
    if (!options_.vsync) SDL_GL_SetSwapInterval(0);
    // The rate stays at 60 when SDL cannot tell it or reports 0; pace divides by it.
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_.get()), &mode) == 0 &&
        mode.refresh_rate > 0)
        refresh_ = mode.refresh_rate;
    return 0;
}

// Builds the host around the audio back end, opens the data and the sound device, and loads the
// first scene. The GL context must be current, as the driver's strings are read here. The input
// listener and the scene callback are set before loadFirstScene, so that they are in place for the
// first scene as well.
int Desktop::buildHost() {
    audio_ = std::make_unique<host::SdlAudioBackend>();
    host_ = std::make_unique<AppHost>(*audio_, options_.prefs,
                                      [](host::Platform& platform) { platform.log.setEcho(true); });
    AppHost& host = *host_;
    std::string error;
    // The data folder (and so its sounds) is known before the device makes its clips.
    if (!host.openData(options_.data, error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return kExitDataError;
    }
    (void)audio_->open(host.platform().log,
                       [&host](std::string_view name) { return host.audio().clipFile(name); });
    // The game's request to quit only sets a flag, so the world finishes its current frame before
    // the loop ends.
    host.platform().app.onQuit([this] { quit_ = true; });
    const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    host.platform().log.write(std::string("video: ") + std::string(driver_) + ", OpenGL " +
                              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " + renderer);
    noOpDriver_ = renderer == "NOOP";
    if (noOpDriver_)
        host.platform().log.write("video: the no-op driver draws nothing; widgets are not drawn");
    front_ = std::make_unique<FrontEnd>(host, window_.get(), recorder_);

    if (!options_.record.empty()) {
        // The state the recording starts from, taken before the first scene loads. The preferences
        // are left empty in the initialiser and copied in one by one below.
        SessionRecorder::Start start{
            options_.scene, front_->width(), front_->height(), {}, host.world().time().maximumDeltaTime()};
        for (const auto& [key, value] : host.prefs().values())
            start.prefs[key] = value;
        if (!recorder_.open(options_.record, start, error)) {
            std::fprintf(stderr, "sandbox: %s\n", error.c_str());
            return kExitDataError;
        }
        host.world().input().setListener(&recorder_);
    }
    // The quality follows the option, else each scene's own setting, read once it has loaded, before its
    // first frame is drawn.
    if (options_.quality)
        quality_.setMode(*options_.quality);
    else
        host.world().scenes().onLoaded([this, &host](const std::string&, int) {
            // Runs after each scene load, so a new scene brings its own mode and one without a
            // setting goes back to Auto instead of keeping the last scene's.
            const host::RenderQuality* setting = host::RenderQuality::find(host.world());
            quality_.setMode(setting ? setting->mode : host::QualityMode::Auto);
        });
    if (!host.loadFirstScene(options_.scene, error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return kExitDataError;
    }
    bench_.addLoad(host.world());
    return 0;
}

// Makes ImGui, the widget painter and the 3D renderer, then starts the clock. GlRenderer reports
// failure by throwing, which is turned into an exit code here so that run can treat all its set-up
// steps alike.
int Desktop::openRenderer() {
    imgui_.emplace(window_.get(), context_.get());
    painter_ = std::make_unique<WidgetPainter>(options_.data, host_->platform().log);
    try {
        renderer_ = std::make_unique<host::GlRenderer>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sandbox: %s\n", e.what());
        return kExitNoDisplay;
    }
    renderer_->setShadows(options_.shadows);
    overlay_ = options_.overlay;
    frequency_ = double(SDL_GetPerformanceFrequency());
    // Read last, so that the first frame's time does not include loading.
    last_ = SDL_GetPerformanceCounter();
    return 0;
}

bool Desktop::frame() {
    host::World& world = host_->world();
    // Comes before the clock is read, so that adding the bench's load is not counted as the
    // world's time.
    bench_.beforeFrame(world);
    pushTaps(frame_);
    front_->pollEvents([this](const SDL_Event& e) { handle(e); });
    const Uint64 now = SDL_GetPerformanceCounter();
    // Runs from the same point in the previous frame, so it includes that frame's drawing, its
    // wait for vsync and its sleep.
    const double dt = double(now - last_) / frequency_;
    last_ = now;
    frameTimes_.add(dt);
    // A fixed step gives the world the same steps on a fast and a slow machine; the overlay and
    // the quality governor still go by the real time.
    const double step = options_.benchFixedStep ? 1.0 / 60 : dt;
    // The recorder and the world must be given the same step, or a replay would advance
    // differently.
    recorder_.frame(step);
    world.runFrame(step);
    const Uint64 ran = SDL_GetPerformanceCounter();
    // An event or the world itself may have asked to quit; this frame is then neither drawn nor
    // counted.
    if (quit_) return false;

    // frame_ counts finished frames: with 10 asked for, the last one runs while it is 9. That one
    // is drawn even when the window is hidden, since its screenshot may be wanted.
    const bool lastFrame = options_.frames > 0 && frame_ + 1 >= options_.frames;
    const bool drawing = !front_->hidden() || lastFrame;
    if (drawing) {
        // dt covers the previous frame, so it counts only if that one was drawn; otherwise the 30
        // ms rest below would pass for slow rendering.
        if (drewLast_) quality_.addFrame(dt);
        if (!draw(now, ran, lastFrame)) return false;
    } else {
        SDL_Delay(30); // nothing to show: let the machine rest, the world still runs
    }
    drewLast_ = drawing;
    bench_.frameEnded(++frame_);
    if (lastFrame) return false;
    pace(now);
    return true;
}

// Draws the scene, then lays the ImGui lists over it and shows the result. `started` and `ran` are
// the counter before and after the world's frame, used only for the bench's figures.
bool Desktop::draw(Uint64 started, Uint64 ran, bool lastFrame) {
    host::World& world = host_->world();
    host::GlRenderer& renderer = *renderer_;
    // The governor's level may change between frames, so its settings go to the renderer before
    // each draw.
    renderer.setRenderScale(quality_.level().renderScale);
    renderer.setShadowMapSize(quality_.level().shadowMapSize);
    renderer.setPointLightLimit(quality_.level().pointLights);
    renderer.setShakeStrength(host::PlayerSettings::read(host_->prefs()).shakeStrength());
    const int width = front_->width(), height = front_->height();
    const float k = front_->pointsPerPixel();
    renderer.draw(world, width, height);
    const Uint64 drew = SDL_GetPerformanceCounter();
    ImGui_ImplOpenGL3_NewFrame();
    // The first NewFrame has made the font texture; the atlas's pixels need not stay in memory too.
    ImGui::GetIO().Fonts->ClearTexData();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // Widgets go to the background list and cards to the foreground one, which ImGui draws later,
    // so a card covers the widgets. The overlay joins the same list after the cards and so lies
    // over them.
    ImDrawList& background = *ImGui::GetBackgroundDrawList();
    // Taken after the NewFrame calls, so the paint time holds just the widgets and cards.
    const Uint64 painting = SDL_GetPerformanceCounter();
    painter_->paint(world, background, k);
    front_->cards().paint(*ImGui::GetForegroundDrawList(), *painter_->font(), k);
    bench_.addDrawnFrame(ran - started, drew - ran, SDL_GetPerformanceCounter() - painting, renderer);
    if (overlay_) drawOverlay(*ImGui::GetForegroundDrawList(), k);
    ImGui::Render();
    if (!noOpDriver_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (lastFrame && !options_.screenshot.empty()) {
        // Read before the swap, after which the back buffer's contents are undefined. The PNG rows
        // are width * 3 bytes long, three bytes to a pixel without padding.
        const std::vector<unsigned char> pixels = host::GlRenderer::readPixels(width, height);
        if (!stbi_write_png(options_.screenshot.c_str(), width, height, 3, pixels.data(), width * 3)) {
            std::fprintf(stderr, "sandbox: %s cannot be written\n", options_.screenshot.c_str());
            exitCode_ = kExitDataError;
            return false;
        }
        std::fprintf(stderr, "sandbox: wrote %s (%dx%d)\n", options_.screenshot.c_str(), width, height);
    }
    SDL_GL_SwapWindow(window_.get());
    return true;
}

void Desktop::pace(Uint64 started) {
    // Without working vsync, sleep off what is left of the display's frame.
    if (!options_.vsync || front_->hidden()) return;
    // At 60 Hz the budget is 16.7 ms. Without vsync a frame that took 5 ms leaves 11.7, cut to a
    // sleep of 11 whole milliseconds. With vsync the time spent includes the swap's wait, so less
    // than half the budget means that the swap did not wait, and the sleep steps in. Less than 1
    // ms left is not slept.
    const double budget = 1.0 / refresh_, spent = double(SDL_GetPerformanceCounter() - started) / frequency_;
    if (!vsync_ || spent < budget * 0.5) {
        const double rest = budget - spent;
        if (rest > 0.001) SDL_Delay(Uint32(rest * 1000));
    }
}

// Closes the recording, then prints the bench's report. The listener is taken off first, so that
// no input reaches a closed recorder. A recording that was not fully written gives an error code
// and no report.
int Desktop::finish() {
    host::World& world = host_->world();
    if (recorder_.isOpen()) {
        world.input().setListener(nullptr);
        const bool written = recorder_.close();
        std::printf("record: %s %s; world hash %s\n", options_.record.c_str(),
                    written ? "written" : "NOT fully written", worldDigest(world).c_str());
        if (!written) return kExitDataError;
    }
    bench_.report(world, *renderer_, quality_.mode(), front_->width(), front_->height(), frame_);
    return 0;
}

} // namespace

// The Desktop lives on this stack frame, so the renderer, host, window and SDL are all gone before
// the exit code reaches the caller.
int runDesktop(const DesktopOptions& options) {
    Desktop desktop(options);
    return desktop.run();
}

} // namespace app
