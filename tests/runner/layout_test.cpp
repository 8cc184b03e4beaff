// The runner's layout report: where each drawn widget is, what a press can reach, and whether its text fits.

#include "play.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

using namespace runner_test;

// A long label in a narrow box, a hidden button, a modal backdrop over a button with a control of its own
// on top, and a corner button drawn after the backdrop.
const char* kScene = R"({"name": "Layout", "objects": [
  {"name": "Label", "components": [
    {"type": "RectTransform", "anchor": [0, 0], "position": [100, 100], "size": [120, 30]},
    {"type": "Text", "text": "far too long for this box", "fontSize": 20}]},
  {"name": "Hidden", "active": false, "components": [
    {"type": "RectTransform", "size": [50, 50]}, {"type": "Image"}]},
  {"name": "Under", "components": [
    {"type": "RectTransform", "size": [80, 40]}, {"type": "Image"},
    {"type": "Button", "onClick": [{"target": "/Under", "call": "SceneObject.SetActive", "arg": true}]}]},
  {"name": "Modal", "children": [
    {"name": "Backdrop", "components": [
      {"type": "RectTransform", "size": [4000, 4000]}, {"type": "Image", "color": [0, 0, 0, 0.5]},
      {"type": "Button", "onClick": []}]},
    {"name": "Close", "components": [
      {"type": "RectTransform", "position": [0, -100], "size": [80, 40]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "/Modal", "call": "SceneObject.SetActive", "arg": false}]}]}]},
  {"name": "Corner", "components": [
    {"type": "RectTransform", "anchor": [1, 1], "position": [-60, -30], "size": [100, 40]},
    {"type": "Image"}, {"type": "Button", "onClick": [{"target": "/Corner", "call": "SceneObject.SetActive", "arg": true}]},
    {"type": "Text", "text": "Go", "fontSize": 20}]}
]})";

// Writes a data folder that holds one scene and a build list naming it, so the tests can run
// without --scene. Calling it again rewrites the same two files. The folder stays until the
// scratch folder goes.
std::filesystem::path layoutData() {
    const auto data = scratch() / "layout-data";
    std::filesystem::create_directories(data / "scenes");
    std::ofstream(data / "scenes" / "Layout.scene.json") << kScene;
    std::ofstream(data / "scenes" / "build.json") << R"({"scenes": ["Layout"]})";
    return data;
}

// Indexes the widgets of one layout event by path; if a path came twice, the later widget would
// win. Callers look up with [], which adds a null entry for a path that is missing, so absence has
// to be tested with count() instead.
std::map<std::string, nlohmann::json> byPath(const nlohmann::json& layout) {
    std::map<std::string, nlohmann::json> out;
    for (const auto& w : layout["widgets"])
        out[w["path"].get<std::string>()] = w;
    return out;
}

// Takes two reports in one run, the first at the 1280x720 the run starts with and the second after
// the screen command, so the same scene can be compared at both sizes.
TEST(Layout, ReportsWhereWidgetsAreWhatAPressReachesAndWhatFits) {
    const RunResult run = play("frames 1\nlayout\nscreen 640x360\nlayout\n", "", layoutData());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto layouts = ofKind(run, "layout");
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0]["screen"], nlohmann::json::array({1280, 720}));
    EXPECT_EQ(layouts[0]["ads"], nlohmann::json::array());

    auto w = byPath(layouts[0]);
    EXPECT_FALSE(w.count("/Hidden")) << "an inactive widget is not drawn";
    EXPECT_FALSE(w.count("/Modal")) << "an object without a rectangle is not a widget";
    // The rectangle is left, top, width, height in pixels from the top left. The anchor [1, 1] is
    // the top right corner, so the position [-60, -30] puts the centre at 1280 - 60 = 1220 across
    // and 30 down. Taking off half of 100x40 gives 1170 and 10.
    EXPECT_EQ(w["/Corner"]["rect"], nlohmann::json::array({1170, 10, 100, 40}));
    EXPECT_TRUE(w["/Corner"]["interactive"]);
    EXPECT_TRUE(w["/Corner"]["textFits"]);
    EXPECT_EQ(w["/Corner"]["textLines"], 1);

    EXPECT_FALSE(w["/Label"]["interactive"]);
    // At font size 20 the label wraps inside its 120-pixel width, and the lines it then needs are
    // taller than the box's 30 pixels.
    EXPECT_FALSE(w["/Label"]["textFits"]) << w["/Label"];
    EXPECT_GT(w["/Label"]["textLines"].get<int>(), 1);

    // Under has a click handler and sits at the centre like the 4000x4000 backdrop, so what is
    // drawn later decides whether a press reaches it, not the widget's own components.
    EXPECT_FALSE(w["/Under"]["interactive"]) << "covered whole by the backdrop drawn after it";
    // The backdrop's button has an empty onClick list: it stops presses without doing anything
    // itself, so it is reported as a blocker and not as interactive.
    EXPECT_TRUE(w["/Modal/Backdrop"]["blocker"]);
    EXPECT_FALSE(w["/Modal/Backdrop"]["interactive"]);
    EXPECT_TRUE(w["/Modal/Close"]["interactive"]) << "drawn over the backdrop";

    // Half the screen: the interface scales by half and the corner button stays in its corner.
    w = byPath(layouts[1]);
    EXPECT_EQ(layouts[1]["scale"], 0.5);
    // Every number is half of the first report's: 1170 to 585, 10 to 5, and 100x40 to 50x20.
    EXPECT_EQ(w["/Corner"]["rect"], nlohmann::json::array({585, 5, 50, 20}));
}

// The sizes fail for different reasons: a side of zero, a missing height, and a width of 20000.
// Each ends the run with code 2, the code for a faulty script line.
TEST(Layout, ScreenTakesAValidSize) {
    for (const char* bad : {"screen 0x100\n", "screen 100\n", "screen 20000x10\n"}) {
        const RunResult run = play(bad, "", layoutData());
        EXPECT_EQ(run.exitCode, 2) << bad;
    }
}

} // namespace
