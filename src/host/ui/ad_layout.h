#pragma once

#include "host/ui/rect_transform.h"

#include <string>
#include <vector>

namespace host {

class WorldApi;

/// Where the advertising network's advertisements sit on a screen of `width` x `height` pixels at
/// interface scale `scale`: a banner is a strip along the top edge; a full-screen advertisement is a card
/// whose message is centred, with a close button at the top right. The desktop draws them there, the
/// interface makes room for the banner, and the runner's layout reports them.
struct AdLayout {
    ScreenRect banner;
    ScreenRect panel;
    ScreenRect close;
    float textSize = 0; // pixels
};
[[nodiscard]] AdLayout adLayout(int width, int height, float scale);

/// An advertisement on screen now and the rectangle it takes: a banner's strip, or a full-screen one's
/// whole screen.
struct AdOnScreen {
    std::string format; // "banner", "interstitial", "rewarded", "appOpen"
    std::string unit;
    ScreenRect rect;
};
/// The advertisements of the stand-in network on screen now, banners first (none when another network
/// is installed, whose advertisements the platform places).
[[nodiscard]] std::vector<AdOnScreen> adsOnScreen(const WorldApi& world);
/// The height of the banner strip while a banner is on screen, else 0.
[[nodiscard]] float bannerHeight(const WorldApi& world);

} // namespace host
