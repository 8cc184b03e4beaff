/*
 * Drains SDL's event queue and passes each event along a chain of takers that ends at the caller's
 * handler. Window events lead either to a new screen measurement, shared by the game's input, the
 * mapper and the cards, or to a foreground switch, which reaches the sound, the recorder and the
 * world.
 */
#include "app/front_end.h"

#include "app/app_host.h"
#include "app/session_recorder.h"

#include "host/input/input.h"
#include "host/scene/world.h"

namespace app {

// cards_ calls back through this object, so the callback holds only while the front end stays at
// its address.
FrontEnd::FrontEnd(AppHost& host, SDL_Window* window, SessionRecorder& recorder)
    : host_(host), window_(window), recorder_(recorder), mapper_(host.world().input()),
      cards_(host.world(), [this](bool watched) { recorder_.adClosed(watched); }) {
    updateScreenSize();
}

void FrontEnd::pollEvents(const std::function<void(const SDL_Event&)>& rest) {
    mapper_.beginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (cards_.handle(e) || mapper_.handle(e)) continue;
        if (e.type == SDL_WINDOWEVENT && handleWindowEvent(e.window)) continue;
        if (rest) rest(e);
    }
    const bool covered = cards_.covering();
    // Compared with the last call's state, so the release happens once as a card comes up and not
    // on each call while it stays.
    if (covered && !covered_) mapper_.releaseAll();
    covered_ = covered;
}

bool FrontEnd::handleWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        updateScreenSize();
        return true;
    // A minimised window, or a page hidden behind another tab or the phone's home screen, is the game in
    // the background; coming back is where the app-open advertisement may show.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        hidden_ = true;
        setForeground(false, false);
        return true;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        hidden_ = false;
        setForeground(true, true);
        return true;
    default:
        return false;
    }
}

void FrontEnd::setForeground(bool foreground, bool audible) {
    // Release and pause come before the early return, so they apply on repeated calls too; only
    // the reports below are limited to real changes.
    if (!foreground) mapper_.releaseAll();
    host_.audio().setPaused(!audible);
    if (foreground == foreground_) return;
    foreground_ = foreground;
    recorder_.appState(foreground);
    host_.world().reportAppState(foreground);
}

void FrontEnd::updateScreenSize() {
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    SDL_GetWindowSize(window_, &ww, &wh);
    // An empty drawable keeps the last good size and scale.
    if (w <= 0 || h <= 0) return;
    width_ = w;
    height_ = h;
    host_.world().input().setScreenSize(w, h);
    // A drawable 2560 wide over a window 1280 wide gives sx = 2 and pointsPerPixel_ = 0.5.
    const float sx = ww > 0 ? float(w) / float(ww) : 1, sy = wh > 0 ? float(h) / float(wh) : 1;
    mapper_.setPixelScale(sx, sy);
    cards_.setPixelScale(sx, sy);
    pointsPerPixel_ = 1 / sx;
}

} // namespace app
