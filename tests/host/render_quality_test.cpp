// The drawing quality: the scene's setting, and the governor that holds the frame rate in the automatic mode.

#include "host/render/render_quality.h"

#include "host_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

constexpr double kBudget = 1.0 / 60;

/// Feeds `windows` whole windows of frames of `seconds` each, each after the frames that a change skips.
void feed(QualityGovernor& g, double seconds, int windows) {
    for (int w = 0; w < windows; ++w) {
        while (g.settling())
            g.addFrame(seconds);
        for (int i = 0; i < QualityGovernor::kWindow; ++i)
            g.addFrame(seconds);
    }
}

TEST(QualityGovernor, FixedModesKeepTheirLevel) {
    QualityGovernor g;
    g.setMode(QualityMode::High);
    feed(g, 0.05, 10);
    EXPECT_EQ(g.levelIndex(), 0u);
    EXPECT_EQ(g.level().renderScale, 1.0f);
    EXPECT_EQ(g.level().shadowMapSize, 1024);
    g.setMode(QualityMode::Low);
    feed(g, 0.001, 10);
    EXPECT_EQ(g.levelIndex(), QualityGovernor::kLevels.size() - 1);
    EXPECT_EQ(g.level().renderScale, 0.7f);
    EXPECT_EQ(g.level().pointLights, 2);
}

TEST(QualityGovernor, SlowWindowsStepDownToTheLowestLevelAndNoFurther) {
    QualityGovernor g;
    ASSERT_EQ(g.mode(), QualityMode::Auto);
    std::vector<std::size_t> levels;
    for (int w = 0; w < 10; ++w) {
        feed(g, kBudget * 1.5, 1);
        levels.push_back(g.levelIndex());
    }
    EXPECT_EQ(levels, (std::vector<std::size_t>{1, 2, 3, 4, 5, 5, 5, 5, 5, 5}));
    EXPECT_GE(g.level().renderScale, 0.7f);
    // Within a frame's jitter of the budget is neither slow nor fast; a long hitch counts for nothing.
    QualityGovernor steady;
    feed(steady, kBudget * 1.025, 20);
    for (int i = 0; i < 100; ++i)
        steady.addFrame(1.0);
    EXPECT_EQ(steady.levelIndex(), 0u);
}

TEST(QualityGovernor, TriesUpAfterARunWithinTheBudgetAndBacksOffWhenTheTryFails) {
    QualityGovernor g;
    feed(g, kBudget * 2, 3); // down to level 3
    ASSERT_EQ(g.levelIndex(), 3u);
    feed(g, kBudget * 0.9, QualityGovernor::kFirstWait - 1);
    EXPECT_EQ(g.levelIndex(), 3u);
    feed(g, kBudget * 0.9, 1);
    ASSERT_EQ(g.levelIndex(), 2u) << "a try up";
    feed(g, kBudget * 1.2, 1);
    ASSERT_EQ(g.levelIndex(), 3u) << "the try did not hold";
    // The next try waits twice as long.
    feed(g, kBudget * 0.9, 2 * QualityGovernor::kFirstWait - 1);
    EXPECT_EQ(g.levelIndex(), 3u);
    feed(g, kBudget * 0.9, 1);
    EXPECT_EQ(g.levelIndex(), 2u);
    // A try that holds is kept, and the one after it comes at the first wait again.
    feed(g, kBudget * 0.9, QualityGovernor::kFirstWait);
    EXPECT_EQ(g.levelIndex(), 1u);
}

class RenderQualityTest : public testing::HostFixture {};

TEST_F(RenderQualityTest, SceneDataSetsTheModeAndRefusesAnUnknownOne) {
    ASSERT_TRUE(load(R"({"name": "Q", "objects": [
        {"name": "Camera", "components": [{"type": "Camera"}, {"type": "RenderQuality", "mode": "low"}]}]})"));
    const RenderQuality* q = RenderQuality::find(world);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->mode, QualityMode::Low);
    world.find("/Camera")->setActive(false);
    EXPECT_EQ(RenderQuality::find(world), nullptr);
    EXPECT_NE(loadError(R"({"name": "Q", "objects": [
        {"name": "Camera", "components": [{"type": "RenderQuality", "mode": "ultra"}]}]})"),
              "");
}

} // namespace
} // namespace host
