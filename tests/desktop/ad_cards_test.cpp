// The desktop's advertisement cards against SDL events built by hand: a press on an advertisement is its
// own, and so are that pointer's moves and release, but no other finger's.

#include "app/app_host.h"
#include "app/desktop/ad_cards.h"
#include "host/ads/ad_service.h"
#include "host/ads/stand_in_network.h"
#include "host/audio/recording_backend.h"
#include "host/scene/world.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// SDL gives touch positions as fractions of the window, so y 0.01 is a point at the very top and y
// 0.7 one well down the screen, whatever the window's size.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(AdCards, AFingerOnTheBannerTakesOnlyItsOwnEventsNotThoseOfAFingerInTheGame) {
    // The process id in the name keeps two runs at the same time out of each other's preferences.
    const auto dir = std::filesystem::temp_directory_path() / ("sandbox-cards-" + std::to_string(::getpid()));
    host::RecordingAudioBackend audio;
    app::AppHost host(audio, dir / "prefs.json");
    host::StandInAdNetwork& network = *host.world().ads().standIn();
    network.setLatency(0);
    const auto banner = network.createBanner("banner", host::BannerSize::Standard, host::AdPosition::Top);
    banner->load({});
    // The banner must be on screen before any finger comes down, since a press is judged by what
    // it lands on; the assertion below stops the test if these frames have not shown it.
    host.world().runFrame(1.0 / 60.0);
    host.world().runFrame(1.0 / 60.0);
    ASSERT_EQ(network.onScreen().size(), 1u);

    app::AdCards cards(host.world(), {});
    EXPECT_FALSE(cards.handle(finger(SDL_FINGERDOWN, 1, 0.5f, 0.7f))) << "a finger in the game";
    EXPECT_TRUE(cards.handle(finger(SDL_FINGERDOWN, 2, 0.5f, 0.01f))) << "a finger on the banner";
    EXPECT_FALSE(cards.handle(finger(SDL_FINGERMOTION, 1, 0.6f, 0.7f)));
    // Finger 2 has left the banner by now, at y 0.3, yet its move is still taken: the press
    // decides who owns a finger, not where it is later. Finger 1 stays the game's in the same way,
    // though the two fingers' events are interleaved.
    EXPECT_TRUE(cards.handle(finger(SDL_FINGERMOTION, 2, 0.5f, 0.3f)));
    EXPECT_TRUE(cards.handle(finger(SDL_FINGERUP, 2, 0.5f, 0.3f)));
    EXPECT_FALSE(cards.handle(finger(SDL_FINGERUP, 1, 0.6f, 0.7f)));
    std::filesystem::remove_all(dir);
}

} // namespace
