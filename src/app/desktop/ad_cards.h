#pragma once

#include <SDL.h>

#include <functional>
#include <utility>
#include <vector>

struct ImDrawList;
struct ImFont;

namespace host {
class StandInAdNetwork;
class WorldApi;
} // namespace host

namespace app {

/// The advertising stand-in's advertisements on the desktop: a full-screen advertisement covers the
/// screen as a marked test card with a close button, a banner is a strip at its edge. While a card is up
/// it takes every pointer, key and gamepad event, so nothing reaches the game under it; a press on the
/// banner is the banner's own.
class AdCards {
  public:
    /// A rectangle in screen pixels.
    struct Box {
        float x = 0, y = 0, width = 0, height = 0;
        [[nodiscard]] bool contains(float px, float py) const {
            return px >= x && px < x + width && py >= y && py < y + height;
        }
    };
    /// Where things go on a screen of `width` x `height` pixels at interface scale `scale`.
    struct Layout {
        Box banner;     // at the top edge
        Box panel;      // the card's message, centred
        Box close;      // the card's close button, top right
        float textSize; // pixels
    };
    [[nodiscard]] static Layout layout(int width, int height, float scale);

    /// Told of every close button pressed: whether the viewer watched the advertisement to its end.
    using CloseListener = std::function<void(bool watched)>;

    AdCards(host::WorldApi& world, CloseListener onClose) : world_(world), onClose_(std::move(onClose)) {}

    /// Screen pixels per window coordinate of mouse events.
    void setPixelScale(float x, float y) {
        scaleX_ = x;
        scaleY_ = y;
    }
    /// True when an advertisement took the event; the game must not see it.
    bool handle(const SDL_Event& event);
    /// A full-screen advertisement is up.
    [[nodiscard]] bool covering() const;
    void paint(ImDrawList& draw, ImFont& font, float pointsPerPixel) const;

  private:
    using Finger = std::pair<SDL_TouchID, SDL_FingerID>;

    bool press(float x, float y);
    bool fingerTaken(const SDL_TouchFingerEvent& e) const;
    [[nodiscard]] host::StandInAdNetwork* network() const;

    host::WorldApi& world_;
    CloseListener onClose_;
    float scaleX_ = 1, scaleY_ = 1;
    // Presses under way that went to an advertisement: so do their moves and releases, and nothing else.
    bool mouseTaken_ = false;
    std::vector<Finger> fingersTaken_;
};

} // namespace app
