#include "host/ui/ad_layout.h"

#include "host/ads/ad_service.h"
#include "host/ads/ad_types.h"
#include "host/ads/stand_in_network.h"
#include "host/scene/world_api.h"
#include "host/ui/ui_system.h"

#include <algorithm>

namespace host {

// At 1920 x 1080 and scale 1 the banner is 56 high (its 12% cap would be 129.6) and the close
// button is 72 square at (1828, 20).
AdLayout adLayout(int width, int height, float scale) {
    const float w = float(width), h = float(height);
    AdLayout l;
    l.textSize = std::clamp(28 * scale, 14.0f, 64.0f);
    l.banner = {0, 0, w, std::min(h * 0.12f, 56 * scale)};
    const float margin = 20 * scale, closeSide = std::clamp(72 * scale, 44.0f, std::min(w, h) * 0.2f);
    l.close = {w - margin - closeSide, margin, closeSide, closeSide};
    const float panelW = std::min(w - 2 * margin, 760 * scale);
    // Taking the close button's band off both ends keeps the centred card at least one margin
    // below that button.
    const float panelH = std::min(h - 2 * (margin + closeSide) - 2 * margin, 5.2f * l.textSize * 1.6f);
    l.panel = {(w - panelW) / 2, (h - panelH) / 2, panelW, panelH};
    return l;
}

std::vector<AdOnScreen> adsOnScreen(const WorldApi& world) {
    std::vector<AdOnScreen> out;
    const StandInAdNetwork* network = world.ads().madeStandIn();
    if (!network) return out;
    const AdLayout l = adLayout(world.screenWidth(), world.screenHeight(), world.ui().scale());
    const ScreenRect screen{0, 0, float(world.screenWidth()), float(world.screenHeight())};
    for (const StandInAdNetwork::OnScreen& ad : network->onScreen())
        out.push_back({adFormatName(ad.format), ad.unit, ad.format == AdFormat::Banner ? l.banner : screen});
    return out;
}

float bannerHeight(const WorldApi& world) {
    for (const AdOnScreen& ad : adsOnScreen(world))
        if (ad.format == "banner") return ad.rect.height;
    return 0;
}

} // namespace host
