/*
 * Runs the game in an SDL window: opens window and OpenGL context, loads the data and first scene,
 * then loops until the game quits, the window closes or the frame limit is reached. A turn of the
 * loop polls SDL events, runs the world by the measured time, draws the scene and paints the
 * widgets, ad card and overlay on top through ImGui. An event goes to the ad cards first, then to
 * the input mapper, and what both leave is handled as a window, focus or controller change.
 * Scripted taps, benchmark loads and session recording hang on the same loop.
 */
#include "app/desktop/desktop.h"

#include "app/app_host.h"
#include "app/desktop/ad_cards.h"
#include "app/desktop/input_mapper.h"
#include "app/desktop/widget_painter.h"
#include "app/session_recorder.h"
#include "app/world_digest.h"

#include "host/audio/sdl/sdl_audio_backend.h"
#include "host/data/scene_manager.h"
#include "host/input/input.h"
#include "host/physics/colliders.h"
#include "host/physics/rigid_body.h"
#include "host/prefs/player_settings.h"
#include "host/render/gl/gl.h"
#include "host/render/gl/gl_renderer.h"
#include "host/render/render_components.h"
#include "host/render/render_quality.h"
#include "host/scene/scene_object.h"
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
#include <string_view>
#include <vector>

namespace app {

namespace {

// Ties SDL's lifetime to a scope. run() declares it before its window, so SDL_Quit comes after the
// locals that use SDL are gone; it also runs after a failed SDL_Init, to undo whatever did start.
// A copy would quit twice, hence no copying.
struct SdlSession {
    bool ok;
    SdlSession() : ok(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0) {}
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() { SDL_Quit(); }
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
// Takes void* because SDL2's GL context handle is itself a plain void pointer.
struct ContextDeleter {
    void operator()(void* c) const { SDL_GL_DeleteContext(c); }
};
struct ControllerDeleter {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
using Window = std::unique_ptr<SDL_Window, WindowDeleter>;
using Context = std::unique_ptr<void, ContextDeleter>;
using Controller = std::unique_ptr<SDL_GameController, ControllerDeleter>;

// Keeps the ImGui context and its two backends together. The context has to exist before the
// backends start, and they shut down in reverse order before it is destroyed. The GL context must
// already be current here and must outlive this object.
struct ImGuiSession {
    ImGuiSession(SDL_Window* window, void* context) {
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Null file names stop ImGui from writing its settings and log files into the working
        // directory.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        // Leaves the mouse cursor as the game has it; the SDL backend would otherwise set it on
        // each new frame.
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
        ImGui_ImplSDL2_InitForOpenGL(window, context);
        // The shader version matches the 3.3 core context that run() asks for.
        ImGui_ImplOpenGL3_Init("#version 330 core");
    }
    ImGuiSession(const ImGuiSession&) = delete;
    ImGuiSession& operator=(const ImGuiSession&) = delete;
    ~ImGuiSession() {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
};

/// Frame times of the last couple of seconds, for the overlay.
class FrameTimes {
  public:
    // Writes into a ring of 120 slots, about two seconds at 60 fps. Once it is full, next_ points
    // at the oldest time, which the next call overwrites.
    void add(double seconds) {
        times_[next_] = float(seconds);
        next_ = (next_ + 1) % times_.size();
        count_ = std::min(count_ + 1, times_.size());
    }
    // Slots fill from the front, so the first count_ entries are the valid ones both before and
    // after the ring wraps; their order does not matter to a sum or a maximum. With no frames yet
    // the result is 0, which callers must not divide by.
    [[nodiscard]] float average() const {
        return count_ ? std::accumulate(times_.begin(), times_.begin() + long(count_), 0.0f) / float(count_)
                      : 0;
    }
    [[nodiscard]] float worst() const {
        return count_ ? *std::max_element(times_.begin(), times_.begin() + long(count_)) : 0;
    }
    /// Oldest first.
    [[nodiscard]] float at(std::size_t k) const {
        // k must be below size(). With 3 times stored, at(0) reads (3 + 120 - 3) % 120 = slot 0;
        // with a full ring and next_ at 5 it reads slot 5, the one about to be overwritten. Adding
        // the ring's size first keeps the unsigned subtraction from wrapping.
        return times_[(next_ + times_.size() - count_ + k) % times_.size()];
    }
    [[nodiscard]] std::size_t size() const { return count_; }

  private:
    std::array<float, 120> times_{};
    std::size_t next_ = 0, count_ = 0;
};

/// Fills the scene with the benchmark's load: a field of boxes and a few looping particle systems. With
/// `bodies` every box is a rigid body over a floor: the boxes stand far enough apart that each is an island
/// of its own, those on the floor are put to sleep at once, and one in twenty drops from above and settles.
void addBenchLoad(host::World& world, int boxes, int particleSystems, bool bodies) {
    // The factor 1.25 makes the field wider than deep: 100 boxes give sqrt(125), rounded up to 12
    // columns, and so 9 rows. The lower bound of 1 keeps the divisions below valid.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(boxes) * 1.25))));
    const float spacing = bodies ? 0.6f : 0.55f; // a turned 0.4 box is 0.57 across
    if (bodies) {
        host::SceneObject& floor = world.createObject("BenchFloor");
        // One unit thick and centred at -0.5, the floor has its top at height 0. It is centred
        // under a square of columns by columns, with 2 units to spare on each side, so the
        // shallower field fits on it.
        floor.transform().setLocalPosition({0, -0.5f, float(columns) * spacing / 2 - 4});
        floor.addComponent<host::BoxCollider>().setSize(
            {float(columns) * spacing + 4, 1, float(columns) * spacing + 4});
    }
    for (int i = 0; i < boxes; ++i) {
        host::SceneObject& box = world.createObject("BenchBox");
        const float x = float(i % columns), z = float(i / columns);
        const bool dropped = i % 20 == 0;
        // A box is 0.4 high, so a centre at 0.2 rests exactly on the floor, which is what lets it
        // be put to sleep without sinking or falling. A dropped one starts 1 unit higher. Without
        // bodies, three staggered heights stand in for a pile.
        const float y = bodies ? (dropped ? 1.2f : 0.2f) : 0.2f + float(i % 3) * 0.45f;
        box.transform().setLocalPosition({(x - float(columns) / 2) * spacing, y, z * spacing - 4});
        // Bodies are turned about the vertical axis alone, so that they lie flat on the floor. The
        // multipliers and remainders give varied angles that are the same on every run, which
        // keeps benchmarks comparable.
        box.transform().setLocalRotation(
            host::Quaternion::fromEuler(bodies ? 0.0f : float(i * 7 % 40), float(i * 37 % 360), 0));
        box.transform().setLocalScale({0.4f, 0.4f, 0.4f});
        auto& renderer = box.addComponent<host::MeshRenderer>();
        renderer.color = {0.5f + 0.4f * float(i % 5) / 4, 0.45f, 0.3f + 0.5f * float(i % 7) / 6, 1};
        if (bodies) {
            box.addComponent<host::BoxCollider>();
            auto& body = box.addComponent<host::RigidBody>();
            // Of 100 boxes, numbers 0, 20, 40, 60 and 80 stay awake and the other 95 go to sleep.
            if (!dropped) body.Sleep();
        }
    }
    for (int i = 0; i < particleSystems; ++i) {
        host::SceneObject& fx = world.createObject("BenchParticles");
        // Systems stand 3 units apart from x = -6, so the default five end at x = 6.
        fx.transform().setLocalPosition({-6 + 3.0f * float(i), 1, 3});
        auto& ps = fx.addComponent<host::ParticleSystem>();
        ps.loop = true;
        ps.rate = 80;
        ps.lifetime = 1.5f;
        ps.speed = 2;
        ps.size = 0.5f;
        ps.gravity = -0.5f;
        ps.sizeOverLife.keys = {{0, 0.5f}, {1, 1.2f}};
        ps.colorOverLife.keys = {{0, {1, 0.8f, 0.3f, 1}}, {1, {0.3f, 0.3f, 0.3f, 0}}};
    }
}

/// Scatters pieces [first, end) of `pieces` over the gameplay rooms' floor, as broken structures leave
/// debris: small boxes of a few sizes, marked as debris, dropped from just above the floor on a grid 40 cm
/// apart.
void addBenchDebris(host::World& world, int first, int end, int pieces) {
    // The grid is sized by the total, not by the batch, so that later batches carry on where
    // earlier ones stopped. With 1000 pieces the side is 32, and piece 250, the first of the
    // second batch, lands in column 26 of row 7, at x = 6 and z = -3.6.
    const int side = std::max(1, int(std::ceil(std::sqrt(double(pieces)))));
    constexpr float kSpacing = 0.4f;
    for (int i = first; i < end; ++i) {
        const float x = float(i % side), z = float(i / side);
        host::SceneObject& piece = world.createObject("BenchDebris");
        piece.transform().setLocalPosition({2 + (x - float(side) / 2) * kSpacing, 0.4f + 0.1f * float(i % 3),
                                            (z - float(side) / 2) * kSpacing});
        piece.transform().setLocalRotation(
            host::Quaternion::fromEuler(float(i * 13 % 90), float(i * 37 % 360), float(i * 7 % 45)));
        const float size = 0.15f + 0.04f * float(i % 4);
        piece.transform().setLocalScale({size * 1.3f, size * 0.7f, size});
        piece.addComponent<host::MeshRenderer>().color = {0.55f + 0.1f * float(i % 3), 0.5f, 0.45f, 1};
        piece.addComponent<host::BoxCollider>();
        auto& body = piece.addComponent<host::RigidBody>();
        body.setMass(0.3f);
        body.setIsDebris(true);
    }
}

// State of one desktop session. The raw pointers refer to objects that are locals of run(), so
// they are valid only while it is running, and the other methods may be called only from inside it
// once the objects they use have been set.
class Desktop {
  public:
    explicit Desktop(const DesktopOptions& options) : options_(options) {}
    int run();

  private:
    void handle(const SDL_Event& e);
    void setForeground(bool foreground, bool audible);
    void updateScreenSize();
    void drawOverlay(ImDrawList& draw, float k);
    void pushTaps(int frame);

    // Held by reference: the caller's options must outlive this object.
    const DesktopOptions& options_;
    SDL_Window* window_ = nullptr;
    AppHost* host_ = nullptr;
    host::SdlAudioBackend* audio_ = nullptr;
    std::unique_ptr<InputMapper> mapper_;
    std::unique_ptr<AdCards> cards_;
    std::vector<Controller> controllers_;
    host::GlRenderer* renderer_ = nullptr;
    WidgetPainter* painter_ = nullptr;
    SessionRecorder recorder_;
    FrameTimes frameTimes_;
    // Given the times of drawn frames, it supplies the render scale, shadow map size and point
    // light limit for the next draw.
    host::QualityGovernor quality_;
    host::QualityMode sceneQuality_ = host::QualityMode::Auto; // the loaded scene's RenderQuality
    // Size of the drawable in pixels, which on a high-density display is larger than the window's
    // size in points.
    int width_ = 0, height_ = 0;
    float pointsPerPixel_ = 1;
    // covered_ remembers whether a card was up in the previous frame, so that its appearance can
    // be told from its staying up.
    bool quit_ = false, foreground_ = true, minimised_ = false, overlay_ = false, covered_ = false;
};

// Passes the drawable's size and the ratio of pixels to window points to those that need them. A
// 1280x720 window with a 2560x1440 drawable gives a pixel scale of 2 and pointsPerPixel_ of 0.5.
// mapper_ and host_ must be set before the first call.
void Desktop::updateScreenSize() {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    SDL_GetWindowSize(window_, &ww, &wh);
    // With no drawable area the last good size stays in force, so later divisions and draws never
    // see a zero.
    if (w <= 0 || h <= 0) return;
    width_ = w;
    height_ = h;
    host_->world().input().setScreenSize(w, h);
    const float sx = ww > 0 ? float(w) / float(ww) : 1, sy = wh > 0 ? float(h) / float(wh) : 1;
    mapper_->setPixelScale(sx, sy);
    if (cards_) cards_->setPixelScale(sx, sy);
    pointsPerPixel_ = 1 / sx;
}

// Handles both leaving and returning. `audible` is separate from `foreground` because a window
// that has merely lost focus keeps its sound, while a minimised one falls silent.
void Desktop::setForeground(bool foreground, bool audible) {
    if (!foreground) mapper_->releaseAll();
    // Done before the early return on purpose: losing focus and then being minimised calls this
    // twice with foreground false, and the second call still has to pause the sound. The recorder
    // and the world hear of actual changes only.
    host_->audio().setPaused(!audible);
    if (foreground == foreground_) return;
    foreground_ = foreground;
    recorder_.appState(foreground);
    host_->world().reportAppState(foreground);
}

// Offers the event to the ad cards and then the mapper; either one ends its handling by returning
// true. The order matters, since a press on an advertisement must not reach the mapper and through
// it the game.
void Desktop::handle(const SDL_Event& e) {
    if (cards_->handle(e)) return;
    if (mapper_->handle(e)) return;
    switch (e.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_KEYDOWN:
        // Holding the key sends repeats, which would make the overlay flicker on and off.
        if (e.key.keysym.sym == SDLK_F3 && !e.key.repeat) overlay_ = !overlay_;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            updateScreenSize();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Minimising can report the lost focus too; if the window is already minimised by
            // then, the sound must stay paused.
            setForeground(false, !minimised_);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            setForeground(true, true);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimised_ = true;
            setForeground(false, false);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            minimised_ = false;
            setForeground(true, true);
            break;
        default:
            break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        setForeground(false, false);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        setForeground(true, true);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For an added device SDL passes a device index, which is what opening takes. The
        // controller has to be kept open for its button events to arrive; one that fails to open
        // is ignored.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) controllers_.emplace_back(c);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // For a removed device the same field holds the instance id instead, so the controller is
        // looked up by its joystick's id. Erasing the entry closes it.
        std::erase_if(controllers_, [&e](const Controller& c) {
            return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) == e.cdevice.which;
        });
        break;
    default:
        break;
    }
}

// Queues the mouse events that scripted taps ask for in this frame. A plain tap at frame 10 goes
// down at 10 and up at 11. A drag from frame 10 until 20 goes down at its start, moves to its
// target at 11 and comes up there at 20.
void Desktop::pushTaps(int frame) {
    for (const DesktopOptions::Tap& tap : options_.taps) {
        const bool drag = tap.until >= 0;
        const int release = drag ? tap.until : tap.frame + 1;
        const bool down = tap.frame == frame, up = release == frame, move = drag && tap.frame + 1 == frame;
        // Zeroed, so the event's mouse id is not the one SDL gives to touches, which the mapper
        // would turn away.
        SDL_Event e{};
        e.button.windowID = SDL_GetWindowID(window_);
        if (move) {
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = e.button.windowID;
            e.motion.state = SDL_BUTTON_LMASK;
            // Taps are given in screen pixels but mouse events carry window coordinates. At half a
            // point per pixel, pixel 500 is sent as 250, and the mapper's scale of 2 turns it back
            // into 500.
            e.motion.x = int(tap.toX * pointsPerPixel_);
            e.motion.y = int(tap.toY * pointsPerPixel_);
            SDL_PushEvent(&e);
            continue;
        }
        if (!down && !up) continue;
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        const bool moved = drag && !down;
        e.button.x = int((moved ? tap.toX : tap.x) * pointsPerPixel_);
        e.button.y = int((moved ? tap.toY : tap.y) * pointsPerPixel_);
        SDL_PushEvent(&e);
    }
}

// Draws four lines of figures and a graph of recent frame times in the top left corner. `k` is
// points per pixel: sizes are worked out in pixels and multiplied by it, since ImGui draws in
// window points.
void Desktop::drawOverlay(ImDrawList& draw, float k) {
    ImFont& font = *painter_->font();
    // The text follows the interface scale but does not shrink below its normal 18 pixels.
    const float scale = std::max(1.0f, host_->world().ui().scale());
    const float size = 18 * scale * k, pad = 8 * scale * k;
    const float average = frameTimes_.average();
    const host::RenderStats& s = renderer_->stats();
    char lines[4][160];
    // An average of 0 means no frame has been timed, and is shown as 0 fps rather than divided by.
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
    const char* mode = quality_.mode() == host::QualityMode::Auto  ? "auto"
                       : quality_.mode() == host::QualityMode::Low ? "low"
                                                                   : "high";
    std::snprintf(lines[3], sizeof lines[3], "%dx%d (3D %dx%d, %s, shadow map %d)  ui x%.2f  %s", width_,
                  height_, s.sceneWidth, s.sceneHeight, mode, renderer_->shadowMapSize(),
                  double(host_->world().ui().scale()),
                  host_->world().inForeground() ? "foreground" : "background");
    float textWidth = 0;
    for (const char* line : lines)
        textWidth = std::max(textWidth, font.CalcTextSizeA(size, FLT_MAX, 0, line).x);
    const float graphHeight = 40 * scale * k;
    const ImVec2 origin{pad, pad};
    // Leaves room for four lines at 1.15 times the text size, the graph, and padding above,
    // between and below.
    const ImVec2 end{origin.x + textWidth + 2 * pad, origin.y + 4 * size * 1.15f + graphHeight + 3 * pad};
    draw.AddRectFilled(origin, end, IM_COL32(0, 0, 0, 160), 6 * k);
    for (int i = 0; i < 4; ++i)
        draw.AddText(&font, size, {origin.x + pad, origin.y + pad + float(i) * size * 1.15f},
                     IM_COL32(255, 255, 255, 235), lines[i]);
    // Frame times, with the 60 fps budget as a line.
    const float left = origin.x + pad, right = end.x - pad, bottom = end.y - pad;
    // The graph's full height stands for 33.3 ms, two frames at 60 fps, so the 16.7 ms budget line
    // runs about halfway up.
    const float msPerPixel = 33.3f / graphHeight;
    draw.AddLine({left, bottom - 16.7f / msPerPixel}, {right, bottom - 16.7f / msPerPixel},
                 IM_COL32(120, 255, 120, 120));
    const std::size_t n = frameTimes_.size();
    // Joins neighbouring times, oldest at the left. With fewer than two times the loop does not
    // run, so size() - 1 is never a zero divisor.
    for (std::size_t i = 1; i < n; ++i) {
        const float x0 = left + (right - left) * float(i - 1) / float(frameTimes_.size() - 1);
        const float x1 = left + (right - left) * float(i) / float(frameTimes_.size() - 1);
        // Clamped to the graph's top: a 50 ms frame is drawn as high as a 33.3 ms one instead of
        // running into the text.
        const float y0 = bottom - std::min(graphHeight, frameTimes_.at(i - 1) * 1000 / msPerPixel);
        const float y1 = bottom - std::min(graphHeight, frameTimes_.at(i) * 1000 / msPerPixel);
        draw.AddLine({x0, y0}, {x1, y1}, IM_COL32(255, 210, 90, 255), 1.5f * k);
    }
}

// Sets everything up in order of dependence and then runs the loop. Locals are destroyed in
// reverse order, so the declaration order is part of the design: the renderer, painter and ImGui
// go before the GL context, and that goes before the window.
int Desktop::run() {
    SdlSession sdl;
    if (!sdl.ok) {
        std::fprintf(stderr, "sandbox: no display (%s)\n", SDL_GetError());
        return kExitNoDisplay;
    }
    // Without a display SDL falls back to drivers that draw nowhere; that is no window unless asked for.
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // A driver named through SDL_VIDEODRIVER is a deliberate choice, as for tests without a
    // screen, and is let through.
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !SDL_getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "sandbox: no display (SDL found only its '%s' video driver)\n", driver.data());
        return kExitNoDisplay;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // before either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // High-density drawing is what lets the drawable have more pixels than the window has points,
    // and so why updateScreenSize() measures both.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Window window(SDL_CreateWindow("Sandbox", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                                   options_.height, flags));
    if (!window) {
        std::fprintf(stderr, "sandbox: no display (%s)\n", SDL_GetError());
        return kExitNoDisplay;
    }
    Context context(SDL_GL_CreateContext(window.get()));
    if (!context) {
        std::fprintf(stderr, "sandbox: no OpenGL 3.3 context (%s)\n", SDL_GetError());
        return kExitNoDisplay;
    }
    window_ = window.get();
    // Vsync caps the frame rate; adaptive first, so a late frame tears rather than halving the rate.
    const bool vsync = options_.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    // Interval 0 swaps at once, so benchmarks are not held to the display's rate.
    if (!options_.vsync) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode{};
    // Some displays report a rate of 0 for unknown; 60 then serves as the rate for the frame
    // limiter at the loop's end.
    const int refresh =
        SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0
            ? mode.refresh_rate
            : 60;

    // Declared before the host that is given a reference to it, so that it is destroyed after the
    // host.
    host::SdlAudioBackend audio;
    AppHost host(audio, options_.prefs, [](host::Platform& platform) { platform.log.setEcho(true); });
    host_ = &host;
    audio_ = &audio;
    (void)audio.open(host.platform().log,
                     [&host](std::string_view name) { return host.audio().clipFile(name); });
    // Raised by the game itself, this may come in the middle of runFrame(), after which the loop
    // checks quit_ again.
    host.platform().app.onQuit([this] { quit_ = true; });
    // glGetString needs a current context, which creating the context above has provided.
    host.platform().log.write(std::string("video: ") + std::string(driver) + ", OpenGL " +
                              reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The mapper has to exist before updateScreenSize(), which uses it unconditionally.
    mapper_ = std::make_unique<InputMapper>(host.world().input());
    cards_ = std::make_unique<AdCards>(host.world(), [this](bool watched) { recorder_.adClosed(watched); });
    updateScreenSize();

    std::string error;
    // The recording is opened before any data is loaded, so its header holds the preferences as
    // the first scene finds them, and the input listener is in place from the first frame.
    if (!options_.record.empty()) {
        SessionRecorder::Start start{
            options_.scene, width_, height_, {}, host.world().time().maximumDeltaTime()};
        for (const auto& [key, value] : host.prefs().values())
            start.prefs[key] = value;
        if (!recorder_.open(options_.record, start, error)) {
            std::fprintf(stderr, "sandbox: %s\n", error.c_str());
            return kExitDataError;
        }
        host.world().input().setListener(&recorder_);
    }
    // The scene's quality setting is read once it has loaded, before its first frame is drawn.
    host.world().scenes().onLoaded([this, &host](const std::string&, int) {
        // Registered ahead of loadFirstScene() so that the first scene's load is heard too. A
        // scene without the setting goes back to Auto rather than keeping the previous scene's
        // mode.
        const host::RenderQuality* setting = host::RenderQuality::find(host.world());
        sceneQuality_ = setting ? setting->mode : host::QualityMode::Auto;
    });
    // If the data does not open, the scene is not tried, and `error` holds the reason from
    // whichever step failed.
    if (!host.openData(options_.data, error) || !host.loadFirstScene(options_.scene, error)) {
        std::fprintf(stderr, "sandbox: %s\n", error.c_str());
        return kExitDataError;
    }
    if (options_.benchBoxes > 0)
        addBenchLoad(host.world(), options_.benchBoxes, options_.benchParticleSystems, options_.benchBodies);
    // Debris comes in batches, as from one break after another, so that earlier pieces are asleep (and, past
    // the debris budget, frozen) when the next land.
    int debrisAdded = 0;
    constexpr int kDebrisBatch = 250;
    constexpr double kSecondsBetweenBatches = 6; // of game time: long enough for a batch to fall asleep

    ImGuiSession imgui(window_, context.get());
    WidgetPainter painter(options_.data, host.platform().log);
    painter_ = &painter;
    std::unique_ptr<host::GlRenderer> renderer;
    // The renderer's constructor throws when it cannot set itself up; this is reported with the
    // same exit code as a missing display.
    try {
        renderer = std::make_unique<host::GlRenderer>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sandbox: %s\n", e.what());
        return kExitNoDisplay;
    }
    renderer_ = renderer.get();
    renderer->setShadows(options_.shadows);
    overlay_ = options_.overlay;

    const double frequency = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    Uint64 benchStart = 0;
    // Time spent, once measuring, in the world's frame, in the renderer's draw call (the scene's traversal
    // and GL submission, before the driver rasterises) and in painting the widgets.
    Uint64 benchWorld = 0, benchDraw = 0, benchPaint = 0;
    // A quarter of the run, at most 30 frames, is left out of the figures: 25 of 100 frames, 30 of
    // 1000. Without a frame limit this is 0, which the counter never equals after its increment,
    // so nothing is measured.
    const int benchWarmup = std::min(30, options_.frames / 4);
    double benchScale = 0;   // sum of the render scales of the measured frames
    int benchShadowMaps = 0; // measured frames that drew the shadow map (the others reused it)
    bool drewLast = false;   // the previous frame was drawn, so dt is the time of a drawn frame
    int frame = 0;
    while (!quit_) {
        // The count of full batches so far sets the next one's time. With 600 pieces, 250 fall at
        // time 0, 250 at 6 seconds and the last 100 at 12.
        if (debrisAdded < options_.benchDebris &&
            host.world().time().time() >= kSecondsBetweenBatches * double(debrisAdded / kDebrisBatch)) {
            const int end = std::min(options_.benchDebris, debrisAdded + kDebrisBatch);
            addBenchDebris(host.world(), debrisAdded, end, options_.benchDebris);
            debrisAdded = end;
        }
        // Comes before the events, since it carries out a release held back from the previous
        // frame.
        mapper_->beginFrame();
        // Queued before polling, so the taps are handled in this very frame.
        pushTaps(frame);
        SDL_Event e;
        while (SDL_PollEvent(&e))
            handle(e);
        // A card that comes up lets go of whatever the game held, as leaving the window does.
        const bool covered = cards_->covering();
        // Done only in the frame the card appears. Once it is up it takes the releases itself, so
        // the game would otherwise keep a button held.
        if (covered && !covered_) mapper_->releaseAll();
        covered_ = covered;
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = double(now - last) / frequency;
        last = now;
        // The overlay, the recorder and the world are given the same dt, so a recording holds the
        // step the world was actually run with.
        frameTimes_.add(dt);
        recorder_.frame(dt);
        host.world().runFrame(dt);
        const Uint64 ranFrame = SDL_GetPerformanceCounter();
        // The game has quit during its frame: that frame is neither drawn nor counted.
        if (quit_) break;

        const bool last_frame = options_.frames > 0 && frame + 1 >= options_.frames;
        // The last frame of a limited run is drawn even when minimised, since the screenshot is
        // taken from it.
        const bool drawing = !minimised_ || last_frame;
        if (drawing) {
            // Set anew on every drawn frame, so a scene loaded meanwhile brings its own mode. An
            // option other than auto, low or high leaves the choice to the scene.
            quality_.setMode(options_.quality == "auto"   ? host::QualityMode::Auto
                             : options_.quality == "low"  ? host::QualityMode::Low
                             : options_.quality == "high" ? host::QualityMode::High
                                                          : sceneQuality_);
            // After a skipped frame dt contains the 30 ms rest, which would look like slow
            // rendering and lower the quality for no reason.
            if (drewLast) quality_.addFrame(dt);
            renderer->setRenderScale(quality_.level().renderScale);
            renderer->setShadowMapSize(quality_.level().shadowMapSize);
            renderer->setPointLightLimit(quality_.level().pointLights);
            if (benchStart) benchScale += renderer->renderScale();
            // Read from the preferences each time, so a change in the game's settings shows in the
            // next drawn frame.
            renderer->setShakeStrength(host::PlayerSettings::read(host.prefs()).shakeStrength());
            renderer->draw(host.world(), width_, height_);
            const Uint64 drew = SDL_GetPerformanceCounter();
            if (benchStart && renderer->stats().shadowMapDrawn) ++benchShadowMaps;
            ImGui_ImplOpenGL3_NewFrame();
            // The first NewFrame has made the font texture; the atlas's pixels need not stay in memory too.
            ImGui::GetIO().Fonts->ClearTexData();
            ImGui_ImplSDL2_NewFrame();
            ImGui::NewFrame();
            // The background list lies under the foreground list, so the card covers the widgets.
            // The overlay is added to the foreground list after the card and so stays readable
            // over it.
            ImDrawList& draw = *ImGui::GetBackgroundDrawList();
            const Uint64 painting = SDL_GetPerformanceCounter();
            painter.paint(host.world(), draw, pointsPerPixel_);
            cards_->paint(*ImGui::GetForegroundDrawList(), *painter.font(), pointsPerPixel_);
            if (benchStart) {
                benchWorld += ranFrame - now;
                benchDraw += drew - ranFrame;
                benchPaint += SDL_GetPerformanceCounter() - painting;
            }
            if (overlay_) drawOverlay(*ImGui::GetForegroundDrawList(), pointsPerPixel_);
            ImGui::Render();
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            if (last_frame && !options_.screenshot.empty()) {
                // Read before the swap, because the back buffer's contents are undefined
                // afterwards. Rows are packed RGB without padding: 1280 pixels make 3840 bytes.
                const std::vector<unsigned char> pixels = host::GlRenderer::readPixels(width_, height_);
                if (!stbi_write_png(options_.screenshot.c_str(), width_, height_, 3, pixels.data(),
                                    width_ * 3)) {
                    std::fprintf(stderr, "sandbox: %s cannot be written\n", options_.screenshot.c_str());
                    return kExitDataError;
                }
                std::fprintf(stderr, "sandbox: wrote %s (%dx%d)\n", options_.screenshot.c_str(), width_,
                             height_);
            }
            SDL_GL_SwapWindow(window_);
        } else {
            SDL_Delay(30); // nothing to show: let the machine rest, the world still runs
        }
        drewLast = drawing;
        ++frame;
        if (frame == benchWarmup) {
            // Waits for the warm-up's GPU work, so that none of it is charged to the measured
            // frames.
            glFinish();
            benchStart = SDL_GetPerformanceCounter();
        }
        if (last_frame) break;
        // Without working vsync, sleep off what is left of the display's frame.
        if (options_.vsync && !minimised_) {
            // The time spent counts from after the event polling to here, swap included. If vsync
            // works but less than half the budget has gone, the swap cannot have waited, and the
            // loop sleeps instead. At 60 Hz a frame of 4 ms leaves 12.7, so it sleeps 12 ms;
            // remainders up to 1 ms are not worth a sleep.
            const double budget = 1.0 / refresh,
                         spent = double(SDL_GetPerformanceCounter() - now) / frequency;
            if (!vsync || spent < budget * 0.5) {
                const double rest = budget - spent;
                if (rest > 0.001) SDL_Delay(Uint32(rest * 1000));
            }
        }
    }
    if (recorder_.isOpen()) {
        // Detached before closing, so no input reaches a closed recording. The hash printed below
        // describes the world's final state, for comparison with a replay.
        host.world().input().setListener(nullptr);
        const bool written = recorder_.close();
        std::printf("record: %s %s; world hash %s\n", options_.record.c_str(),
                    written ? "written" : "NOT fully written", worldDigest(host.world()).c_str());
        if (!written) return kExitDataError;
    }
    if (options_.reportFps && benchStart) {
        // Work still queued on the GPU belongs to the measured frames, so it is waited for before
        // the clock is read.
        glFinish();
        const double seconds = double(SDL_GetPerformanceCounter() - benchStart) / frequency;
        // The counter includes the warm-up: a run of 100 frames measures 75. If those take 1.25
        // seconds, the line below gives 60.0 fps and 16.67 ms a frame.
        const int measured = frame - benchWarmup;
        int awake = 0;
        // Goes through the scene's root objects and counts no more than one body for each.
        for (const host::SceneObject* root : host.world().roots())
            if (const auto* body = root->findComponent<host::RigidBody>(); body && !body->isSleeping())
                ++awake;
        std::printf(
            "RESULT bench=render scene=%s boxes=%d particle_systems=%d shadows=%s quality=%s size=%dx%d "
            "frames=%d fps=%.1f frame_ms=%.2f mean_render_scale=%.3f last_render_scale=%.2f shadow_map=%d "
            "shadow_maps_drawn=%d "
            "world_ms=%.3f draw_ms=%.3f paint_ms=%.3f meshes=%zu particles=%zu awake_bodies=%d\n",
            host.world().scenes().activeName().c_str(), options_.benchBoxes,
            options_.benchBoxes > 0 ? options_.benchParticleSystems : 0, options_.shadows ? "on" : "off",
            quality_.mode() == host::QualityMode::Auto  ? "auto"
            : quality_.mode() == host::QualityMode::Low ? "low"
                                                        : "high",
            width_, height_, measured, double(measured) / seconds, seconds * 1000.0 / measured,
            benchScale / measured, double(renderer->renderScale()), renderer->shadowMapSize(),
            benchShadowMaps, double(benchWorld) * 1000.0 / frequency / measured,
            double(benchDraw) * 1000.0 / frequency / measured,
            double(benchPaint) * 1000.0 / frequency / measured, renderer->stats().meshInstances,
            renderer->stats().particles, awake);
    }
    return 0;
}

} // namespace

// The session refers to `options` without copying, which holds because it ends before this call
// returns.
int runDesktop(const DesktopOptions& options) {
    Desktop desktop(options);
    return desktop.run();
}

} // namespace app
