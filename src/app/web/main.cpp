// sandbox-web: the game in a browser page (WebAssembly, WebGL 2, Web Audio, browser storage).

#include "app/web/browser.h"
#include "app/web/web_app.h"

#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

namespace {

std::unique_ptr<app::WebApp> game;

void frame(void*) {
    // Whatever goes wrong, the page says so in one line and stops, never an abort in the middle of a frame.
    try {
        game->frame();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sandbox: %s\n", e.what());
        emscripten_cancel_main_loop();
    }
}

/// The page's address may carry options: ?scene=NAME&quality=low&shadows=0&record=1 (the page passes each as
/// NAME=VALUE); anything else is ignored.
app::WebOptions parse(int argc, char** argv) {
    app::WebOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const std::size_t equals = arg.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = arg.substr(0, equals), value = arg.substr(equals + 1);
        if (name == "scene")
            options.scene = value;
        else if (name == "quality" && (value == "auto" || value == "low" || value == "high"))
            options.quality = value;
        else if (name == "shadows")
            options.shadows = value != "0";
        else if (name == "record")
            options.record = value == "1";
    }
    return options;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void sandbox_inspect(const char* path) {
    if (game && path) game->inspect(path);
}

extern "C" EMSCRIPTEN_KEEPALIVE void sandbox_finish_recording() {
    if (game) game->finishRecording();
}

extern "C" EMSCRIPTEN_KEEPALIVE void sandbox_report_frame_times() {
    if (game) game->reportFrameTimes();
}

int main(int argc, char** argv) {
    app::WebOptions options = parse(argc, argv);
    // Preferences live in the browser's storage, which is read before the game starts; the browser runs the
    // frames from then on (main returns, the page stays).
    app::browser::mountStorage("/persistent", [options](bool ok) mutable {
        options.storage = ok;
        try {
            game = std::make_unique<app::WebApp>(options);
            if (!game->start()) return;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sandbox: %s\n", e.what());
            return;
        }
        emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    });
    return 0;
}
