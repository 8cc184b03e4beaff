// What the session runner cannot print: the screen sleep timeout; and the countdown's number format.

#include "in_process_host.h"

#include "game_flow/countdown_timer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The check before the first frame shows that loading the scene alone does not set the timeout, so
// the second check credits the frame.
TEST(GameStartUpInProcess, KeepsTheScreenAwake) {
    test_support::InProcessHost host;
    ASSERT_TRUE(host.start("tests/scenarios/game_flow/data", "Gameplay")) << host.error();
    EXPECT_NE(host.app().platform().app.sleepTimeout(), host::Application::kNeverSleep);
    host.frames(1);
    EXPECT_EQ(host.app().platform().app.sleepTimeout(), host::Application::kNeverSleep);
}

// 2.5 and 0.5 tell this rule from rounding halves to even, which would give 2 and 0. The -0.2 row
// requires a plain "0" without a minus sign.
TEST(CountdownText, NearestWholeNumberWithHalvesAwayFromZero) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{3.4f, "3"},  {2.5f, "3"}, {2.49f, "2"}, {1.5f, "2"},  {0.5f, "1"},
                 {0.49f, "0"}, {0.0f, "0"}, {-0.2f, "0"}, {-0.5f, "-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(game_flow::formatWhole(c.value), c.text) << c.value;
}

} // namespace
