#pragma once

#include "app/desktop/ad_cards.h"
#include "app/desktop/input_mapper.h"

#include <SDL.h>

#include <functional>

namespace app {

class AppHost;
class SessionRecorder;

/// What the desktop window and the browser page do alike around AppHost with SDL's events: the input
/// mapping and the advertisement cards, which see each event first; the screen's size in pixels (the
/// drawable's, which a high-density display makes larger than the window's coordinates); and the switch
/// between foreground and background when the window or page is hidden and shown again.
class FrontEnd {
  public:
    /// The window must outlive the front end; `recorder` hears the closed cards and the app-state changes.
    FrontEnd(AppHost& host, SDL_Window* window, SessionRecorder& recorder);

    /// A frame's events: every pending one goes to the cards, then to the input mapping, then to the
    /// window's size and visibility; what none of them takes goes to `rest`. A card that has just come up
    /// lets go of whatever the game held, as leaving the window does.
    void pollEvents(const std::function<void(const SDL_Event&)>& rest);
    /// Reports the game in the foreground or the background (once for each change) and lets the sound be
    /// heard or not; going to the background lets go of every pointer.
    void setForeground(bool foreground, bool audible);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    /// Window coordinates (ImGui's points) per drawable pixel.
    [[nodiscard]] float pointsPerPixel() const { return pointsPerPixel_; }
    /// The window is minimised or the page hidden: nothing need be drawn.
    [[nodiscard]] bool hidden() const { return hidden_; }
    [[nodiscard]] AdCards& cards() { return cards_; }

  private:
    bool handleWindowEvent(const SDL_WindowEvent& e);
    void updateScreenSize();

    AppHost& host_;
    SDL_Window* window_;
    SessionRecorder& recorder_;
    InputMapper mapper_;
    AdCards cards_;
    int width_ = 0, height_ = 0;
    float pointsPerPixel_ = 1;
    bool foreground_ = true, hidden_ = false, covered_ = false;
};

} // namespace app
