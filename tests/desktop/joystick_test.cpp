// The Joystick widget, driven through the host's Input as the frontend drives it.

#include "app/app_host.h"
#include "host/audio/recording_backend.h"
#include "host/input/input.h"
#include "host/scene/scene_object.h"
#include "host/scene/world.h"
#include "host/ui/joystick_pad.h"
#include "host/ui/rect_transform.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Builds a world holding one joystick pad and checks how it answers the pointer. Each test sets
// pointer state through the input, runs a frame so that the pad takes it in, then reads the pad's
// state. The pad lives in the host's world, so the raw pointer to it is good only as long as the
// host.
class JoystickPad : public ::testing::Test {
  protected:
    JoystickPad() : host_(audio_, scratch_ / "prefs.json") {
        // 1280x720: interface units are pixels. The pad's centre is at pixel (200, 520).
        host::SceneObject& o = host_.world().createObject("Stick");
        auto& rect = o.addComponent<host::RectTransform>();
        rect.anchor = {0, 0};
        // Measured up from the bottom-left anchor, while pointer pixels count down from the top:
        // 720 - 200 = 520.
        rect.position = {200, 200};
        rect.size = {200, 200};
        stick_ = &o.addComponent<host::JoystickPad>();
        stick_->radius = 50;
    }

    void frame() { host_.world().runFrame(0.02); }
    host::Input& input() { return host_.world().input(); }

    // The host's constructor takes this folder's path and the audio backend, so both must be
    // declared before it.
    test_support::ScratchFolder scratch_{"sandbox-joystick"};
    host::RecordingAudioBackend audio_;
    app::AppHost host_;
    host::JoystickPad* stick_ = nullptr;
};

TEST_F(JoystickPad, DragMovesTheKnobWithinItsRadiusAndYPointsUp) {
    // 25 pixels right of the centre, over a radius of 50, gives 0.5.
    input().pressPointer({225, 520});
    frame();
    EXPECT_TRUE(stick_->held());
    EXPECT_NEAR(stick_->coordinate().x, 0.5f, 1e-5);
    EXPECT_NEAR(stick_->coordinate().y, 0.0f, 1e-5);
    input().movePointer({200, 420}); // 100 pixels up: twice the radius
    frame();
    EXPECT_NEAR(stick_->coordinate().x, 0.0f, 1e-5);
    EXPECT_NEAR(stick_->coordinate().y, 1.0f, 1e-5);
}

TEST_F(JoystickPad, LetGoTheKnobEasesBackOrSnapsWithoutAReturnRate) {
    input().pressPointer({250, 520});
    frame();
    input().releasePointer();
    frame();
    EXPECT_FALSE(stick_->held());
    const float first = stick_->coordinate().x;
    EXPECT_LT(first, 1.0f);
    EXPECT_GT(first, 0.5f);
    // 100 frames of 0.02 make two seconds, after which the knob must rest at exactly zero, not
    // merely near it.
    for (int i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(stick_->coordinate().x, 0.0f);

    stick_->returnRate = 0;
    input().pressPointer({250, 520});
    frame();
    input().releasePointer();
    frame();
    EXPECT_EQ(stick_->coordinate().x, 0.0f);
}

TEST_F(JoystickPad, ItsAlphaRecordFadesThePadWhileIdleAndASwitchedOffPadIsNotDrawn) {
    EXPECT_EQ(stick_->alpha(), 0.5f);
    stick_->AlphaControll.idleAlpha = 0.2f;
    stick_->AlphaControll.pressedAlpha = 0.9f;
    EXPECT_EQ(stick_->alpha(), 0.2f);
    input().pressPointer({200, 520});
    frame();
    EXPECT_EQ(stick_->alpha(), 0.9f);
    // The pointer is still down here, so switching off must itself end the press.
    stick_->setEnabled(false);
    EXPECT_EQ(stick_->alpha(), 0.0f);
    EXPECT_FALSE(stick_->pressed());
}

} // namespace
