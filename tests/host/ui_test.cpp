// Widgets driven through the pointer: clicks run bindings, selection follows presses, sliders drag.

#include "host_fixture.h"

#include "host/data/scene_loader.h"
#include "host/input/input.h"
#include "host/scene/world.h"
#include "host/ui/ui_system.h"
#include "host/ui/widgets.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace host::testing {
namespace {

using Trace = std::vector<std::string>;

// Has one operation for each kind of argument a binding can carry, and each notes what arrived, so
// a test can read both the order and the converted value from seen(). Floats go through
// std::to_string, which prints six decimals: 0.5 is noted as "float 0.500000".
class UiProbe : public Component {
  public:
    void ChooseInt(int v) { note("int " + std::to_string(v)); }
    void ChooseFloat(float v) { note("float " + std::to_string(v)); }
    void ChooseBool(bool v) { note(v ? "bool true" : "bool false"); }
    void ChooseName(std::string v) { note("string " + v); }
    void Choose() { note("chosen"); }
    // A coroutine with a note on each side of its wait, which tells a routine that was started
    // from one that has finished.
    Routine Later() {
        note("later 0");
        co_await wait(0.1);
        note("later 1");
    }
    // The strings are the part of a binding's "call" after "UiProbe.", so renaming one breaks the
    // scenes that use it.
    static void describe(ClassBuilder& c) {
        c.operation<&UiProbe::ChooseInt>("ChooseInt");
        c.operation<&UiProbe::ChooseFloat>("ChooseFloat");
        c.operation<&UiProbe::ChooseBool>("ChooseBool");
        c.operation<&UiProbe::ChooseName>("ChooseName");
        c.operation<&UiProbe::Choose>("Choose");
        c.operation<&UiProbe::Later>("Later");
    }
};
HOST_COMPONENT(UiProbe)

// On the 1280x720 reference screen: Play covers x 540..740, y 310..410; Volume x 540..740, y 540..580.
std::string uiScene(const std::string& playExtra, const std::string& onClick,
                    const std::string& canvasExtra = "", const std::string& sliderExtra = "") {
    // The arguments are pasted in as raw JSON. onClick fills the button's binding list and may be
    // empty or hold several bindings separated by commas. The other three continue something
    // already begun, so they start with a comma: playExtra and sliderExtra add fields to the
    // Button and the Slider, while canvasExtra adds whole components to Canvas.
    return R"({"name": "Ui", "objects": [
      {"name": "Manager", "components": [{"type": "UiProbe"}]},
      {"name": "Panel"},
      {"name": "Canvas", "components": [{"type": "RectTransform", "size": [1280, 720]})" +
           canvasExtra + R"(], "children": [
        {"name": "Play", "components": [{"type": "RectTransform", "size": [200, 100]}, {"type": "Image"},
          {"type": "Button", "onClick": [)" +
           onClick + "]" + playExtra + R"(}]},
        {"name": "Volume", "components": [{"type": "RectTransform", "position": [0, -200], "size": [200, 40]},
          {"type": "Slider", "minValue": 0, "maxValue": 10,
           "onValueChanged": [{"target": "/Manager", "call": "UiProbe.ChooseFloat"}])" +
           sliderExtra + R"(}]}]}]})";
}

// Each pointer helper queues its input and then runs one frame, so the effects can be checked as
// soon as it returns. A tap therefore takes two frames, with press and release never in the same
// one.
class UiTest : public HostFixture {
  protected:
    void press(float x, float y) {
        world.input().pressPointer({x, y});
        runFrames(1);
    }
    void moveTo(float x, float y) {
        world.input().movePointer({x, y});
        runFrames(1);
    }
    void release() {
        world.input().releasePointer();
        runFrames(1);
    }
    void tap(float x, float y) {
        press(x, y);
        release();
    }
    [[nodiscard]] SceneObject* selection() const { return world.input().selection(); }
};

// The trace lists the notes expected after the release, in order; the name also serves as the
// test's suffix.
struct ClickCase {
    const char* name;
    const char* binding;
    Trace trace;
    friend void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }
};

class ButtonClick : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClick, RunsItsBindingWithItsArgument) {
    ASSERT_TRUE(load(uiScene("", GetParam().binding)));
    // (640, 360) is the centre of Play. Nothing may be noted yet, as the binding waits for the
    // release.
    press(640, 360);
    EXPECT_EQ(seen(), Trace{}) << "a click is a press and a release";
    release();
    EXPECT_EQ(seen(), GetParam().trace);
}

// IntForFloat gives a whole number to a float operation and expects it converted. Routine expects
// only "later 0", because the trace is read right after the release, before the 0.1 second wait is
// over. SeveralInOrder puts two bindings in one list and expects them to run as written.
INSTANTIATE_TEST_SUITE_P(
    Ui, ButtonClick,
    ::testing::Values(
        ClickCase{"Int", R"({"target": "/Manager", "call": "UiProbe.ChooseInt", "arg": 3})", {"int 3"}},
        ClickCase{"Float",
                  R"({"target": "/Manager", "call": "UiProbe.ChooseFloat", "arg": 0.5})",
                  {"float 0.500000"}},
        ClickCase{"IntForFloat",
                  R"({"target": "/Manager", "call": "UiProbe.ChooseFloat", "arg": 2})",
                  {"float 2.000000"}},
        ClickCase{
            "Bool", R"({"target": "/Manager", "call": "UiProbe.ChooseBool", "arg": true})", {"bool true"}},
        ClickCase{"String",
                  R"({"target": "/Manager", "call": "UiProbe.ChooseName", "arg": "Moon"})",
                  {"string Moon"}},
        ClickCase{"NoArgument", R"({"target": "/Manager", "call": "UiProbe.Choose"})", {"chosen"}},
        ClickCase{"Routine", R"({"target": "/Manager", "call": "UiProbe.Later"})", {"later 0"}},
        ClickCase{"SeveralInOrder",
                  R"({"target": "/Manager", "call": "UiProbe.ChooseInt", "arg": 1},
                     {"target": "/Manager", "call": "UiProbe.ChooseInt", "arg": 2})",
                  {"int 1", "int 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, ABindingToSetActiveSwitchesTheTargetObject) {
    // This binding calls an operation of the target object itself, not of a component on it, so
    // Panel needs no components.
    ASSERT_TRUE(load(uiScene("", R"({"target": "/Panel", "call": "SceneObject.SetActive", "arg": false})")));
    tap(640, 360);
    EXPECT_FALSE(object("/Panel").activeSelf());
}

// A case changes either the button's own fields or the components of the Canvas above it, and
// leaves the other string empty.
struct NoClickCase {
    const char* name;
    const char* playExtra;
    const char* canvasExtra;
    friend void PrintTo(const NoClickCase& c, std::ostream* os) { *os << c.name; }
};

class ButtonWithoutClick : public UiTest, public ::testing::WithParamInterface<NoClickCase> {};

TEST_P(ButtonWithoutClick, RunsNoBinding) {
    ASSERT_TRUE(load(uiScene(GetParam().playExtra, R"({"target": "/Manager", "call": "UiProbe.Choose"})",
                             GetParam().canvasExtra)));
    tap(640, 360);
    // One more frame, so that a binding that ran late would be noticed too.
    runFrames(1);
    EXPECT_EQ(seen(), Trace{});
}

// The first two cases switch off the button itself. The last two leave it as it is and act from
// its parent: one group makes what is under it not interactable, the other lets the press pass
// through.
INSTANTIATE_TEST_SUITE_P(Ui, ButtonWithoutClick,
                         ::testing::Values(NoClickCase{"NotInteractable", R"(, "interactable": false)", ""},
                                           NoClickCase{"Disabled", R"(, "enabled": false)", ""},
                                           NoClickCase{"InANonInteractableGroup", "",
                                                       R"(, {"type": "CanvasGroup", "interactable": false})"},
                                           NoClickCase{
                                               "UnderAGroupThatLetsRaysThrough", "",
                                               R"(, {"type": "CanvasGroup", "blocksRaycasts": false})"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, AButtonBoundToAnOperationThatNeedsAnArgumentItWasNotGivenSaysSo) {
    // The scene loads although ChooseInt has no "arg"; the complaint comes with the click, and the
    // operation is not run with a made-up value.
    ASSERT_TRUE(load(uiScene("", R"({"target": "/Manager", "call": "UiProbe.ChooseInt"})")));
    tap(640, 360);
    EXPECT_EQ(seen(), Trace{});
    EXPECT_EQ(logLines(), Trace{"binding UiProbe.ChooseInt on 'Manager' needs an int and was given none"});
}

TEST_F(UiTest, AFreshlyLoadedSceneHasStartedBeforeItsFirstInput) {
    // The slider at (640, 560) is pressed in the very frame the scene first runs.
    std::string scene = uiScene("", "");
    const std::string manager = R"({"name": "Manager", "components": [{"type": "UiProbe"}]})";
    // The text searched for must match uiScene character for character. If it were not found, find
    // would return npos and replace would throw std::out_of_range.
    scene.replace(scene.find(manager), manager.size(),
                  R"({"name": "Manager", "components": [{"type": "UiProbe"}, {"type": "Tracer"}]})");
    ASSERT_TRUE(load(scene));
    // Drops whatever loading noted, so the three notes counted below all come from the frame of
    // the press.
    journal().clear();
    press(640, 560);
    ASSERT_EQ(seen().size(), 3u);
    EXPECT_EQ(seen()[0], "Manager.start");
    // rfind with position 0 tests for a prefix, so the slider's value is left open. What matters
    // is that its note comes after the start.
    EXPECT_EQ(seen()[1].rfind("float ", 0), 0u) << seen()[1];
}

TEST_F(UiTest, ReleasingOffTheButtonIsNoClick) {
    ASSERT_TRUE(load(uiScene("", R"({"target": "/Manager", "call": "UiProbe.Choose"})")));
    press(640, 360);
    moveTo(100, 100);
    release();
    EXPECT_EQ(seen(), Trace{});
    // A full tap afterwards shows that the abandoned press left the button able to click.
    tap(640, 360);
    EXPECT_EQ(seen(), Trace{"chosen"});
}

TEST_F(UiTest, TheSelectionFollowsThePressedWidgetAndAPressOnNoWidgetClearsIt) {
    ASSERT_TRUE(load(uiScene("", R"({"target": "/Manager", "call": "UiProbe.Choose"})")));
    EXPECT_EQ(selection(), nullptr);
    press(640, 360);
    EXPECT_EQ(selection(), &object("/Canvas/Play"));
    release();
    EXPECT_EQ(selection(), &object("/Canvas/Play")) << "releasing keeps it";
    // (600, 560) lies on the slider, so the selection moves straight from one widget to another;
    // (100, 100) lies on neither.
    tap(600, 560);
    EXPECT_EQ(selection(), &object("/Canvas/Volume"));
    tap(100, 100);
    EXPECT_EQ(selection(), nullptr);
}

TEST_F(UiTest, TheInterfaceScaleReadsAlikeOnPhonesAndFitsScreensLongerThanSixteenByNine) {
    // Each expected scale is the shorter side divided by 720, whichever way the screen is turned.
    // For 2400x1080 that is 1.5, where the longer side would give 2400 / 1280 = 1.875 and an
    // interface too tall for the screen.
    const struct {
        int w, h;
        float scale;
    } cases[] = {{1280, 720, 1}, {720, 1280, 1}, {2560, 1440, 2}, {2400, 1080, 1.5f}, {1080, 2400, 1.5f}};
    for (const auto& c : cases) {
        world.input().setScreenSize(c.w, c.h);
        EXPECT_FLOAT_EQ(world.ui().scale(), c.scale) << c.w << "x" << c.h;
    }
}

TEST_F(UiTest, AHiddenWidgetIsNoLongerSelected) {
    ASSERT_TRUE(
        load(uiScene("", R"({"target": "/Canvas/Play", "call": "SceneObject.SetActive", "arg": false})")));
    tap(640, 360);
    EXPECT_EQ(selection(), nullptr) << "the button hid itself with its click";
    // The selection was cleared when the button was hidden, not merely masked, so showing the
    // button has nothing to bring back.
    object("/Canvas/Play").setActive(true);
    EXPECT_EQ(selection(), nullptr) << "showing it again does not select it again";
}

TEST_F(UiTest, APressOnAButtonThatIsNotInteractableShowsAFadingCueInUnscaledTime) {
    ASSERT_TRUE(
        load(uiScene(R"(, "interactable": false)", R"({"target": "/Manager", "call": "UiProbe.Choose"})")));
    const auto& button = *object("/Canvas/Play").findComponent<Button>();
    EXPECT_EQ(button.refusalCue(), 0);
    // With the time scale at 0 the game's clock stands still, so a cue that faded in game time
    // would never reach 0.
    world.time().setTimeScale(0);
    press(640, 360);
    // A bound instead of an exact value, since the frame that shows the cue may already have begun
    // to fade it.
    EXPECT_GT(button.refusalCue(), 0.9f);
    release();
    runFrames(30); // half a second of real time, paused game
    EXPECT_EQ(button.refusalCue(), 0);
    EXPECT_EQ(seen(), Trace{});
}

struct DragCase {
    const char* name;
    const char* sliderExtra;
    Trace values;
    friend void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
};

class SliderDrag : public UiTest, public ::testing::WithParamInterface<DragCase> {};

// The slider spans x 540 to 740 for values 0 to 10. Pressing at 640 gives 5 at once, before any
// drag; 690 gives 7.5, or 8 in whole numbers; 2000 is held to the maximum, 10. Only x counts, so
// the second move to 690, at another height, changes nothing and adds no note.
TEST_P(SliderDrag, RunsOnValueChangedWithEachNewValue) {
    ASSERT_TRUE(load(uiScene("", "", "", GetParam().sliderExtra)));
    press(640, 560);
    moveTo(690, 565);
    moveTo(690, 560); // the value does not change
    moveTo(2000, 0);  // still dragging, far off the slider
    release();
    EXPECT_EQ(seen(), GetParam().values);
    EXPECT_FLOAT_EQ(component<Slider>("/Canvas/Volume").value, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, SliderDrag,
    ::testing::Values(DragCase{"Continuous", "", {"float 5.000000", "float 7.500000", "float 10.000000"}},
                      DragCase{"WholeNumbers",
                               R"(, "wholeNumbers": true)",
                               {"float 5.000000", "float 8.000000", "float 10.000000"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, ANonInteractableSliderDoesNotMove) {
    ASSERT_TRUE(load(uiScene("", "", "", R"(, "interactable": false)")));
    press(640, 560);
    moveTo(700, 560);
    release();
    EXPECT_EQ(seen(), Trace{});
    // The value stays at the 0 it started with, even though the press alone would have set 5.
    EXPECT_FLOAT_EQ(component<Slider>("/Canvas/Volume").value, 0);
}

// Code follows a slider through listeners that belong to a component: they hear drags and values written
// by name, after the bindings, and never outlive their owner or move to a copy.
TEST_F(UiTest, SliderListenersHearChangesWhileTheirOwnerLives) {
    ASSERT_TRUE(load(uiScene("", "")));
    runFrames(1);
    Slider& slider = component<Slider>("/Canvas/Volume");
    // The Image on Play is the listener's owner. It has nothing else to do with the slider, so
    // destroying Play ends the listener and leaves the slider working.
    slider.addValueListener(component<Image>("/Canvas/Play"),
                            [](float v) { note("listener " + std::to_string(v)); });
    press(640, 560);
    release();

    const FieldInfo* value = slider.classInfo().findField("value");
    ASSERT_NE(value, nullptr);
    std::string error;
    ASSERT_TRUE(SceneLoader(host.world()).setField(slider, *value, "8", error)) << error;
    ASSERT_TRUE(SceneLoader(host.world()).setField(slider, *value, "8", error))
        << error; // no change, no event

    // The copy still runs the binding from the scene file, which notes "float 2.000000", but the
    // listener stays with the original.
    world.copy(object("/Canvas/Volume")).findComponent<Slider>()->setValue(2);

    world.destroy(object("/Canvas/Play"));
    runFrames(1);
    // With Play gone, the change to 9 reaches the binding alone, which is why the expected trace
    // ends without a listener note.
    slider.setValue(9);
    EXPECT_EQ(seen(), (Trace{"float 5.000000", "listener 5.000000", "float 8.000000", "listener 8.000000",
                             "float 2.000000", "float 9.000000"}));
}

// A dragged volume slider is heard at once and stored once, when the pointer lets go: each store replaces
// the file and syncs it to disk.
TEST_F(UiTest, TheSettingsPanelStoresADraggedSliderOnceWhenItIsLetGo) {
    ASSERT_TRUE(load(R"({"name": "Settings", "objects": [
      {"name": "Panel", "components": [{"type": "SettingsPanel", "volumeSlider": {"ref": "/Canvas/Volume",
        "component": "Slider"}}]},
      {"name": "Canvas", "components": [{"type": "RectTransform", "size": [1280, 720]}], "children": [
        {"name": "Volume", "components": [{"type": "RectTransform", "position": [0, -200], "size": [200, 40]},
          {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100,
           "onValueChanged": [{"target": "/Panel", "call": "SettingsPanel.SetVolume"}]}]}]}]})"));
    runFrames(1);
    // Pairs the file's inode with the volume read back from disk. A replaced file has a new inode,
    // so a store shows even if the value is the same. A new Preferences object is made each time
    // so that the number comes from the file, not from memory. A missing file gives 0, a missing
    // key -1.
    const auto stored = [this] {
        // The word struct is required, because stat is also the name of the function called below.
        struct stat info {};
        return std::make_pair(::stat(prefs.file().c_str(), &info) == 0 ? info.st_ino : 0,
                              Preferences(prefs.file(), platform.log).getInt("settings.volume", -1));
    };
    // Taken after the first frame, so anything stored as the scene starts belongs to the baseline.
    const auto before = stored();
    press(545, 560);
    // Each step changes the value, so a panel that stored on every change would be caught at the
    // first move.
    for (int x = 550; x <= 700; x += 5) {
        moveTo(float(x), 560);
        EXPECT_EQ(stored(), before) << "not stored while dragged";
    }
    // The drag ends at x 700, which is 160 of the slider's 200 units: 80 on the slider and 0.8 as
    // master volume.
    EXPECT_NEAR(audio.masterVolume(), 0.8f, 0.01f) << "but heard at once";
    release();
    const auto after = stored();
    EXPECT_NE(after.first, before.first);
    EXPECT_EQ(after.second, 80);
    // Later frames must leave both inode and value alone, which rules out a second store after the
    // release.
    runFrames(3);
    EXPECT_EQ(stored(), after) << "stored once";
}

} // namespace
} // namespace host::testing
