// Several pointers at once (fingers and the mouse): each widget keeps the pointer that pressed it, and the
// game's own reads follow one of them, the primary pointer.

#include "host_fixture.h"

#include "host/input/input.h"
#include "host/ui/ui_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::testing {
namespace {

using Trace = std::vector<std::string>;

/// Writes every pointer event it gets as "OBJECT event POINTER".
class PointerTrace : public Component {
  public:
    void onPointerDown(const PointerEvent& e) override { trace("down", e); }
    void onPointerDrag(const PointerEvent& e) override { trace("drag", e); }
    void onPointerUp(const PointerEvent& e) override { trace("up", e); }
    void onPointerClick(const PointerEvent& e) override { trace("click", e); }
    [[nodiscard]] bool receivesPointer() const override { return true; }
    static void describe(ClassBuilder&) {}

  private:
    void trace(const char* what, const PointerEvent& e) const {
        note(object().name() + " " + what + " " + std::to_string(e.pointerId));
    }
};
HOST_COMPONENT(PointerTrace)

/// Writes "tap POINTER" in each frame in which the game sees a tap on the scene: the primary pointer went
/// down on no widget (as the targeting of attacks reads it).
class TapProbe : public Component {
  public:
    void onFrame() override {
        const Input& input = world().input();
        if (input.pointerDown() && input.selection() == nullptr)
            note("tap " + std::to_string(input.primaryPointer()));
    }
    static void describe(ClassBuilder&) {}
};
HOST_COMPONENT(TapProbe)

// On the 1280x720 reference screen: Left covers x 140..340 and Right x 940..1140, both y 260..460; the
// rest of the screen is the room.
constexpr const char* kScene = R"({"name": "Touch", "objects": [
  {"name": "Room", "components": [{"type": "TapProbe"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform", "size": [1280, 720]}], "children": [
    {"name": "Left", "components": [{"type": "RectTransform", "position": [-400, 0], "size": [200, 200]},
                                    {"type": "PointerTrace"}]},
    {"name": "Right", "components": [{"type": "RectTransform", "position": [400, 0], "size": [200, 200]},
                                     {"type": "PointerTrace"}]}]}]})";

constexpr Vector2 kLeft{240, 360}, kRight{1040, 360}, kRoom{640, 100};

class Touch : public HostFixture {
  protected:
    void SetUp() override { ASSERT_TRUE(load(kScene)); }
    Input& input() { return world.input(); }
    /// The events of the next frame.
    Trace frame() {
        journal().clear();
        runFrames(1);
        return seen();
    }
};

TEST_F(Touch, EachPointerDrivesTheWidgetItPressedAndALiftReleasesOnlyItsOwn) {
    input().pressPointer(0, kLeft);
    input().pressPointer(1, kRight);
    EXPECT_EQ(frame(), (Trace{"Left down 0", "Right down 1"}));
    input().movePointer(1, {1050, 370});
    input().movePointer(0, {250, 370});
    EXPECT_EQ(frame(), (Trace{"Left drag 0", "Right drag 1"})) << "in the order they went down";
    EXPECT_TRUE(world.ui().pressedUnderPointer(object("/Canvas/Left")));

    input().releasePointer(1);
    input().movePointer(0, {600, 370}); // off Left, still holding it
    EXPECT_EQ(frame(), (Trace{"Left drag 0", "Right up 1", "Right click 1"}));
    EXPECT_FALSE(world.ui().pressedUnderPointer(object("/Canvas/Left"))) << "held, but not over it";
    EXPECT_FALSE(world.ui().pressedUnderPointer(object("/Canvas/Right")));
    input().movePointer(0, {610, 370});
    EXPECT_EQ(frame(), Trace{"Left drag 0"});
    input().releasePointer(0);
    EXPECT_EQ(frame(), Trace{"Left up 0"}) << "let go off the widget: no click";
}

TEST_F(Touch, APointerThatComesDownOnAWidgetAnotherHoldsPressesNothingUntilItLifts) {
    input().pressPointer(0, kLeft);
    input().pressPointer(Input::kMouse, kLeft); // the same frame: the first to go down holds it
    EXPECT_EQ(frame(), Trace{"Left down 0"});
    input().pressPointer(1, {250, 350});
    EXPECT_EQ(frame(), Trace{});
    input().movePointer(1, {260, 340});
    input().movePointer(0, {230, 370});
    EXPECT_EQ(frame(), Trace{"Left drag 0"}) << "the stick stays with the finger that holds it";
    input().releasePointer(1);
    input().releasePointer(Input::kMouse);
    EXPECT_EQ(frame(), Trace{}) << "their lifts release nothing";
    input().releasePointer(0);
    EXPECT_EQ(frame(), (Trace{"Left up 0", "Left click 0"}));
    input().pressPointer(2, kLeft);
    EXPECT_EQ(frame(), Trace{"Left down 2"}) << "free again";
}

TEST_F(Touch, TheGameReadsThePrimaryPointerAFingerInTheRoomBeforeAnyOnAWidget) {
    // A finger on a widget while nothing else is down: it is the pointer, as a lone mouse is.
    input().pressPointer(0, kLeft);
    EXPECT_EQ(frame(), Trace{"Left down 0"});
    EXPECT_EQ(input().primaryPointer(), 0);
    EXPECT_EQ(input().selection(), &object("/Canvas/Left"));

    // A finger in the room takes over at once and clears the selection: a tap on the scene.
    input().pressPointer(1, kRoom);
    EXPECT_EQ(frame(), Trace{"tap 1"});
    EXPECT_EQ(input().primaryPointer(), 1);
    EXPECT_EQ(input().selection(), nullptr);

    // While it is held, a press on a widget and the moves of other fingers leave it the primary pointer.
    input().pressPointer(2, kRight);
    input().movePointer(0, {250, 350});
    EXPECT_EQ(frame(), (Trace{"Left drag 0", "Right down 2"}));
    EXPECT_EQ(input().primaryPointer(), 1);
    EXPECT_EQ(input().selection(), nullptr);
    input().movePointer(1, {700, 120});
    EXPECT_EQ(input().pointerPosition(), (Vector2{700, 120}));

    // Lifted, it stays the primary pointer where it left off, until another finger moves or goes down.
    input().releasePointer(1);
    frame();
    frame();
    EXPECT_EQ(input().primaryPointer(), 1);
    EXPECT_FALSE(input().pointerHeld());
    EXPECT_EQ(input().pointerPosition(), (Vector2{700, 120}));
    input().movePointer(0, {260, 340});
    frame();
    EXPECT_EQ(input().primaryPointer(), 0);
    EXPECT_EQ(input().pointerPosition(), (Vector2{260, 340}));
}

TEST_F(Touch, APressInTheRoomIsATapOnTheSceneWhicheverWidgetPressComesWithItInOneFrame) {
    for (const bool roomFirst : {true, false}) {
        SCOPED_TRACE(roomFirst ? "room first" : "widget first");
        const int room = roomFirst ? 3 : 4, widget = roomFirst ? 4 : 3;
        if (roomFirst) input().pressPointer(room, kRoom);
        input().pressPointer(widget, kRight);
        if (!roomFirst) input().pressPointer(room, kRoom);
        EXPECT_EQ(frame(), (Trace{"Right down " + std::to_string(widget), "tap " + std::to_string(room)}));
        input().releasePointer(room);
        input().releasePointer(widget);
        frame();
    }
}

} // namespace
} // namespace host::testing
