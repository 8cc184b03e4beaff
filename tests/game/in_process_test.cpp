// What the session runner cannot print: the screen sleep timeout; and the countdown's number format.

#include "app/app_host.h"
#include "game_flow/countdown_timer.h"
#include "host/audio/recording_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

TEST(GameStartUpInProcess, KeepsTheScreenAwake) {
    const auto dir = std::filesystem::temp_directory_path() / ("game-inproc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        // The inner scope ends the host, then the backend, before the directory holding the
        // preferences path is removed.
        host::RecordingAudioBackend audio;
        app::AppHost host(audio, dir / "prefs.json");
        std::string error;
        ASSERT_TRUE(host.openData(
            std::filesystem::path(SANDBOX_SOURCE_DIR) / "tests/scenarios/game_flow/data", error))
            << error;
        ASSERT_TRUE(host.loadFirstScene("Gameplay", error)) << error;
        // Loading the scene alone must leave the timeout as it was; without this check a value
        // already set beforehand would satisfy the one after the first frame.
        EXPECT_NE(host.platform().app.sleepTimeout(), host::Application::kNeverSleep);
        host.world().runFrame(1.0 / 60.0);
        EXPECT_EQ(host.platform().app.sleepTimeout(), host::Application::kNeverSleep);
    }
    std::filesystem::remove_all(dir);
}

TEST(CountdownText, NearestWholeNumberWithHalvesAwayFromZero) {
    // 2.5, 1.5 and 0.5 are exact floats and so real ties. Rounding ties to even, as printf
    // commonly does, would turn 2.5 into 2 and 0.5 into 0. The -0.2 case rules out a text of "-0".
    const struct {
        float value;
        const char* text;
    } cases[] = {{3.4f, "3"},  {2.5f, "3"}, {2.49f, "2"}, {1.5f, "2"},  {0.5f, "1"},
                 {0.49f, "0"}, {0.0f, "0"}, {-0.2f, "0"}, {-0.5f, "-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(game_flow::formatWhole(c.value), c.text) << c.value;
}

} // namespace
