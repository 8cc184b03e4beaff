#include "app/desktop/ad_cards.h"

#include "host/ads/ad_service.h"
#include "host/ads/stand_in_network.h"
#include "host/scene/world_api.h"
#include "host/ui/ad_layout.h"
#include "host/ui/ui_system.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace app {

namespace {

using OnScreen = host::StandInAdNetwork::OnScreen;

// Anything that is not a banner counts, so a newly added format would hide the game and block its
// input too.
bool fullScreen(const OnScreen& ad) {
    return ad.format != host::AdFormat::Banner;
}

const char* title(host::AdFormat format) {
    switch (format) {
    case host::AdFormat::Interstitial:
        return "Interstitial test ad";
    case host::AdFormat::Rewarded:
        return "Rewarded test ad";
    case host::AdFormat::AppOpen:
        return "App-open test ad";
    case host::AdFormat::Banner:
        break;
    }
    return "Test ad";
}

/// Text centred on x at height y, shrunk to fit `maxWidth`.
void centred(ImDrawList& draw, ImFont& font, float size, float x, float y, float maxWidth, ImU32 colour,
             const std::string& text) {
    ImVec2 extent = font.CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
    // Text width grows in proportion to size: 300 wide at size 20 with 200 allowed gives 20 * 200
    // / 300, about 13.3. It is measured again so that centring uses the shrunk width. The test
    // against 0 keeps empty text out of the division.
    if (extent.x > maxWidth && extent.x > 0) {
        size *= maxWidth / extent.x;
        extent = font.CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
    }
    draw.AddText(&font, size, {x - extent.x / 2, y}, colour, text.c_str());
}

} // namespace

AdCards::Layout AdCards::layout(int width, int height, float scale) {
    const host::AdLayout l = host::adLayout(width, height, scale);
    const auto box = [](const host::ScreenRect& r) { return Box{r.x, r.y, r.width, r.height}; };
    return {box(l.banner), box(l.panel), box(l.close), l.textSize};
}

host::StandInAdNetwork* AdCards::network() const {
    return world_.ads().madeStandIn();
}

bool AdCards::covering() const {
    host::StandInAdNetwork* n = network();
    if (!n) return false;
    const auto shown = n->onScreen();
    return std::any_of(shown.begin(), shown.end(), fullScreen);
}

bool AdCards::press(float x, float y) {
    host::StandInAdNetwork* n = network();
    if (!n) return false;
    const auto shown = n->onScreen();
    const Layout l = layout(world_.screenWidth(), world_.screenHeight(), world_.ui().scale());
    // The latest full-screen advertisement is on top and takes the press.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        // Banners are left to the loop below, which is reached only when no full-screen
        // advertisement is up.
        if (!fullScreen(*it)) continue;
        // A press beside the close button is still taken, or it would reach the game hidden
        // underneath.
        if (!l.close.contains(x, y)) return true;
        // Only a rewarded advertisement has a time to watch; the others count as watched.
        const bool watched =
            it->format != host::AdFormat::Rewarded || n->now() - it->shownAt >= it->rewardSeconds;
        // Returning straight after this means one press closes one advertisement and leaves any
        // beneath it open. With rewardSeconds 5 and shownAt 100, closing at 104 reports unwatched
        // and closing at 105 reports watched.
        n->close(*it->ad, watched);
        if (onClose_) onClose_(watched);
        return true;
    }
    // All banners share one box, so the first in the list gets the click. A press outside it
    // returns false and goes on to the game.
    for (const OnScreen& ad : shown)
        if (l.banner.contains(x, y)) {
            n->click(*ad.ad);
            return true;
        }
    return false;
}

bool AdCards::fingerTaken(const SDL_TouchFingerEvent& e) const {
    return std::find(fingersTaken_.begin(), fingersTaken_.end(), Finger{e.touchId, e.fingerId}) !=
           fingersTaken_.end();
}

bool AdCards::handle(const SDL_Event& e) {
    // SDL copies touches as mouse events and may copy the mouse as touches: a copy goes where its
    // original went.
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID) return !fingersTaken_.empty();
        // press works in screen pixels, so mouse coordinates are scaled first; finger coordinates
        // below run from 0 to 1 and are multiplied by the screen size instead.
        mouseTaken_ = press(float(e.button.x) * scaleX_, float(e.button.y) * scaleY_);
        return mouseTaken_;
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return !fingersTaken_.empty();
        // Read before it is cleared, so the release that ends a taken press is itself taken. The
        // finger release below keeps the same order.
        const bool taken = mouseTaken_;
        mouseTaken_ = false;
        return taken;
    }
    case SDL_MOUSEMOTION:
        return e.motion.which == SDL_TOUCH_MOUSEID ? !fingersTaken_.empty() : mouseTaken_;
    case SDL_FINGERDOWN:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return mouseTaken_;
        if (!press(e.tfinger.x * float(world_.screenWidth()), e.tfinger.y * float(world_.screenHeight())))
            return false;
        // Keeps a finger from being listed twice if it goes down again without a release.
        if (!fingerTaken(e.tfinger)) fingersTaken_.emplace_back(e.tfinger.touchId, e.tfinger.fingerId);
        return true;
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return mouseTaken_;
        const bool taken = fingerTaken(e.tfinger);
        std::erase(fingersTaken_, Finger{e.tfinger.touchId, e.tfinger.fingerId});
        return taken;
    }
    case SDL_FINGERMOTION:
        return e.tfinger.touchId == SDL_MOUSE_TOUCHID ? mouseTaken_ : fingerTaken(e.tfinger);
    // Keys and controller buttons have no position, so they are held back only while a full-screen
    // advertisement is up; a banner alone leaves them to the game.
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        return covering();
    default:
        return false;
    }
}

void AdCards::paint(ImDrawList& draw, ImFont& font, float pointsPerPixel) const {
    host::StandInAdNetwork* n = network();
    if (!n) return;
    const auto shown = n->onScreen();
    if (shown.empty()) return;
    // Every pixel measure below is multiplied by k: at 0.5, a box at x 100 and 200 wide is drawn
    // from 50 to 150.
    const float k = pointsPerPixel;
    const float w = float(world_.screenWidth()), h = float(world_.screenHeight());
    const Layout l = layout(world_.screenWidth(), world_.screenHeight(), world_.ui().scale());
    const float t = l.textSize * k;
    const auto at = [k](const Box& b) {
        return std::pair{ImVec2{b.x * k, b.y * k}, ImVec2{(b.x + b.width) * k, (b.y + b.height) * k}};
    };

    // Banners are drawn first so that a full-screen card covers them.
    for (const OnScreen& ad : shown) {
        if (fullScreen(ad)) continue;
        const auto [min, max] = at(l.banner);
        draw.AddRectFilled(min, max, IM_COL32(250, 204, 64, 255));
        draw.AddRect(min, max, IM_COL32(120, 80, 0, 255), 0, 0, 2 * k);
        // Capped at half the banner's height: with t 40 and a banner 50 high, min(32, 25) gives
        // 25, and the text starts 12.5 below the top edge. The width passed on leaves one text
        // size free at each side.
        const float size = std::min(t * 0.8f, (max.y - min.y) * 0.5f);
        centred(draw, font, size, (min.x + max.x) / 2, (min.y + max.y - size) / 2, max.x - min.x - 2 * size,
                IM_COL32(40, 28, 0, 255), "TEST AD  \xC2\xB7  banner  \xC2\xB7  " + ad.unit);
    }

    // Searching from the back finds the latest one, the same one press would close.
    const auto top = std::find_if(shown.rbegin(), shown.rend(), fullScreen);
    if (top == shown.rend()) return;
    // The card hides the game completely: what is under it takes no input either.
    draw.AddRectFilled({0, 0}, {w * k, h * k}, IM_COL32(22, 27, 38, 255));
    const auto [pmin, pmax] = at(l.panel);
    draw.AddRectFilled(pmin, pmax, IM_COL32(245, 246, 250, 255), 14 * k);
    draw.AddRect(pmin, pmax, IM_COL32(250, 204, 64, 255), 14 * k, 0, 4 * k);
    const float cx = (pmin.x + pmax.x) / 2, inner = pmax.x - pmin.x - 2 * t;
    const float lineGap = t * 1.6f;
    // Centres a block of five line gaps in the panel, then nudges it down. With t 20 the gap is 32
    // and the block 160, so in a panel 400 high the first line starts 120 + 6 = 126 below the top.
    float y = pmin.y + (pmax.y - pmin.y - 5 * lineGap) / 2 + t * 0.3f;
    centred(draw, font, t * 1.5f, cx, y, inner, IM_COL32(200, 120, 0, 255), "TEST AD");
    y += lineGap * 1.3f;
    centred(draw, font, t, cx, y, inner, IM_COL32(30, 34, 44, 255), title(top->format));
    y += lineGap;
    centred(draw, font, t * 0.7f, cx, y, inner, IM_COL32(90, 96, 110, 255), "unit " + top->unit);
    y += lineGap;
    std::string note = "Stand-in advertising network: nothing is advertised.";
    if (top->format == host::AdFormat::Rewarded) {
        const double left = top->rewardSeconds - (n->now() - top->shownAt);
        char text[96];
        // The countdown ends exactly where press starts to count the advertisement as watched.
        // Rounding up shows 1 s while 0.2 s remain, never 0 s before the reward is due.
        if (left > 0)
            std::snprintf(text, sizeof text, "Reward in %d s (closing now forfeits it)",
                          int(std::ceil(left)));
        else
            std::snprintf(text, sizeof text, "Reward earned: close to collect it");
        note = text;
        // The filled share is the time already watched: 2 s left of 5 gives 0.6. Clamping holds
        // the bar full once left turns negative.
        const float barW = inner, barH = t * 0.35f,
                    frac = float(std::clamp(1 - left / top->rewardSeconds, 0.0, 1.0));
        // y is not advanced here: the note is drawn at y afterwards, at most 0.75 t high, and the
        // bar starts 1.1 t down to stay clear of it.
        const ImVec2 barMin{cx - barW / 2, y + t * 1.1f};
        draw.AddRectFilled(barMin, {barMin.x + barW, barMin.y + barH}, IM_COL32(210, 214, 222, 255),
                           barH / 2);
        draw.AddRectFilled(barMin, {barMin.x + barW * frac, barMin.y + barH}, IM_COL32(60, 170, 90, 255),
                           barH / 2);
    }
    centred(draw, font, t * 0.75f, cx, y, inner, IM_COL32(30, 34, 44, 255), note);

    // The close button: a round white button with a cross, well inside the screen's corner.
    const auto [cmin, cmax] = at(l.close);
    const ImVec2 c{(cmin.x + cmax.x) / 2, (cmin.y + cmax.y) / 2};
    // Each arm reaches 0.42 r along both axes, about 0.59 r on the diagonal, so the cross stays
    // inside the circle.
    const float r = (cmax.x - cmin.x) / 2, arm = r * 0.42f;
    draw.AddCircleFilled(c, r, IM_COL32(245, 246, 250, 255), 40);
    draw.AddCircle(c, r, IM_COL32(250, 204, 64, 255), 40, 3 * k);
    draw.AddLine({c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, IM_COL32(30, 34, 44, 255), r * 0.16f);
    draw.AddLine({c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, IM_COL32(30, 34, 44, 255), r * 0.16f);
}

} // namespace app
