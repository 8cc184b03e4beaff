/*
 * Gives advertisement formats and application states their fixed text names; the format names also
 * appear in the field dump, so renaming one changes that output.
 */
#include "host/ads/ad_types.h"

namespace host {

const char* adFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    case AdFormat::AppOpen:
        return "appOpen";
    }
    return "unknown";
}

const char* appStateName(AppState state) {
    return state == AppState::Foreground ? "Foreground" : "Background";
}

} // namespace host
