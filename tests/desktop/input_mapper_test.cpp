// SDL events into the host's Input, with events built by hand (no window needed).

#include "app/desktop/input_mapper.h"
#include "host/input/input.h"

#include <gtest/gtest.h>

namespace {

// The default id stands for a real mouse. SDL_TOUCH_MOUSEID in its place marks an event that SDL
// made up from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The position is a fraction of the screen. touchId stays 0, which is not SDL_MOUSE_TOUCHID, so
// the event counts as a real finger's.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Feeds events through a mapper into an Input of 1000 by 500 pixels; the unequal sides would show
// width and height being mixed up. input_ is declared first because mapper_ is built on it.
class Mapping : public ::testing::Test {
  protected:
    Mapping() { input_.setScreenSize(1000, 500); }
    /// The frame step: what World::runFrame does with Input at its end.
    void endFrame() { input_.endFrame(); }
    host::Input input_;
    app::InputMapper mapper_{input_};
};

// Both events arrive before the game has looked at the pointer. If the release took effect at
// once, the game would never see the pointer held, so it is kept back until the next beginFrame.
TEST_F(Mapping, AClickWithinOneFrameIsHeldForThatFrameAndReleasedInTheNext) {
    mapper_.beginFrame();
    EXPECT_TRUE(mapper_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200)));
    EXPECT_TRUE(mapper_.handle(mouseButton(SDL_MOUSEBUTTONUP, 100, 200)));
    EXPECT_TRUE(input_.pointerDown());
    EXPECT_TRUE(input_.pointerHeld());
    EXPECT_FALSE(input_.pointerUp());
    EXPECT_EQ(input_.pointerPosition().x, 100);
    EXPECT_EQ(input_.pointerPosition().y, 200);
    endFrame();
    mapper_.beginFrame();
    EXPECT_TRUE(input_.pointerUp());
    EXPECT_FALSE(input_.pointerHeld());
}

TEST_F(Mapping, MouseCoordinatesScaleToScreenPixelsAndOnlyTheLeftButtonPresses) {
    // Events carry window units, while Input works in screen pixels. With two pixels to a unit,
    // the move to 30, 40 below arrives as 60, 80.
    mapper_.setPixelScale(2, 2);
    mapper_.beginFrame();
    SDL_Event right = mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10);
    right.button.button = SDL_BUTTON_RIGHT;
    EXPECT_FALSE(mapper_.handle(right));
    EXPECT_FALSE(input_.pointerDown());
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 30;
    move.motion.y = 40;
    mapper_.handle(move);
    EXPECT_EQ(input_.pointerPosition().x, 60);
    EXPECT_EQ(input_.pointerPosition().y, 80);
}

// SDL can report a mouse press a second time as a touch, marked by this touch id. Taking both
// would make one click two pointers.
SDL_Event touchCopyOfMouse(Uint32 type) {
    SDL_Event e = finger(type, 1, 0.9f, 0.9f);
    e.tfinger.touchId = SDL_MOUSE_TOUCHID;
    return e;
}

TEST_F(Mapping, EachFingerIsAPointerOfItsOwnWithTheLowestFreeIdAndSdlsCopiesAreIgnored) {
    mapper_.beginFrame();
    EXPECT_TRUE(mapper_.handle(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)));
    // Refused although a real finger is down: this is the mouse event SDL derives from that
    // finger, and it must not press the mouse pointer.
    EXPECT_FALSE(mapper_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 3, 3, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(mapper_.handle(touchCopyOfMouse(SDL_FINGERDOWN)));
    EXPECT_TRUE(mapper_.handle(finger(SDL_FINGERDOWN, 1234567, 0.1f, 0.1f))) << "a second finger";
    ASSERT_TRUE(input_.pointer(0) && input_.pointer(1));
    EXPECT_TRUE(input_.pointer(1)->held);
    // 0.1 of a width of 1000 is 100. The finger has id 1 here whatever number SDL gave it, because
    // ids are handed out from 0 upwards.
    EXPECT_EQ(input_.pointer(1)->position.x, 100);
    EXPECT_FALSE(input_.pointer(host::Input::kMouse)->held);
    EXPECT_EQ(input_.primaryPointer(), 0) << "the first finger, held";
    EXPECT_EQ(input_.pointerPosition().x, 500);
    EXPECT_EQ(input_.pointerPosition().y, 250);
    endFrame();

    mapper_.beginFrame();
    EXPECT_TRUE(mapper_.handle(finger(SDL_FINGERMOTION, 7, 0.25f, 1.0f)));
    // The lift carries a position of its own, 0.2 of the width or 200, which is applied before the
    // finger is let go.
    EXPECT_TRUE(mapper_.handle(finger(SDL_FINGERUP, 1234567, 0.2f, 0.1f)));
    EXPECT_TRUE(input_.pointer(1)->upThisFrame);
    EXPECT_EQ(input_.pointer(1)->position.x, 200) << "moved to where it lifted";
    EXPECT_TRUE(input_.pointer(0)->held) << "only the lifted finger is let go";
    EXPECT_EQ(input_.pointerPosition().x, 250);
    EXPECT_EQ(input_.pointerPosition().y, 500);
    EXPECT_FALSE(mapper_.handle(finger(SDL_FINGERMOTION, 1234567, 0.3f, 0.3f))) << "lifted already";
    // A finger that comes down as another lifts does not take its id within the frame.
    EXPECT_TRUE(mapper_.handle(finger(SDL_FINGERDOWN, 8, 0.6f, 0.6f)));
    // Finger 7 still holds id 0, and the lifted finger keeps id 1 until the frame ends so that the
    // game can read its release; the newcomer therefore gets 2.
    EXPECT_TRUE(input_.pointer(2) && input_.pointer(2)->downThisFrame);
    endFrame();

    mapper_.beginFrame();
    EXPECT_EQ(input_.pointer(1), nullptr) << "gone once its frame has run";
    // With ids 0 and 2 taken and 1 free again, the new finger fills the gap.
    EXPECT_TRUE(mapper_.handle(finger(SDL_FINGERDOWN, 9, 0.7f, 0.7f)));
    EXPECT_TRUE(input_.pointer(1) && input_.pointer(1)->held) << "the lowest free id";
    EXPECT_TRUE(mapper_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 40, 40)));
    EXPECT_TRUE(input_.pointer(host::Input::kMouse)->held) << "the mouse beside the fingers";
}

TEST_F(Mapping, AFingerTapWithinOneFrameIsHeldForThatFrameAndFingersBeyondTheLimitAreIgnored) {
    mapper_.beginFrame();
    EXPECT_TRUE(mapper_.handle(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)));
    EXPECT_TRUE(mapper_.handle(finger(SDL_FINGERUP, 5, 0.5f, 0.5f)));
    // As with the mouse, a lift in the same frame as the press waits for the next beginFrame, so
    // the tap is not lost.
    EXPECT_TRUE(input_.pointer(0)->held);
    endFrame();
    mapper_.beginFrame();
    EXPECT_TRUE(input_.pointer(0)->upThisFrame);
    // Ending the frame frees the tapped finger's id, so the loop below has all kMaxFingers ids to
    // fill.
    endFrame();

    mapper_.beginFrame();
    for (int k = 0; k < host::Input::kMaxFingers; ++k)
        EXPECT_TRUE(mapper_.handle(finger(SDL_FINGERDOWN, 100 + k, 0.5f, 0.5f)));
    EXPECT_FALSE(mapper_.handle(finger(SDL_FINGERDOWN, 99, 0.5f, 0.5f)));
    // The refused finger was never given a pointer, so its lift is refused too and cannot let go
    // of another finger.
    EXPECT_FALSE(mapper_.handle(finger(SDL_FINGERUP, 99, 0.5f, 0.5f)));
}

TEST_F(Mapping, FireIsHeldWhileAnyOfItsKeysIsAndRepeatsAreIgnored) {
    mapper_.beginFrame();
    mapper_.handle(key(SDL_KEYDOWN, SDLK_SPACE));
    EXPECT_TRUE(input_.buttonDown("Fire1"));
    endFrame();
    mapper_.handle(key(SDL_KEYDOWN, SDLK_SPACE, true));
    EXPECT_FALSE(input_.buttonDown("Fire1"));
    // Control goes down before Space comes up, so one key holds the button throughout. The button
    // is let go only when the last of its keys is.
    mapper_.handle(key(SDL_KEYDOWN, SDLK_LCTRL));
    mapper_.handle(key(SDL_KEYUP, SDLK_SPACE));
    EXPECT_TRUE(input_.buttonHeld("Fire1"));
    // Control was pressed in this same frame, yet the button is free at once: unlike a pointer's,
    // a key's release is not held back.
    mapper_.handle(key(SDL_KEYUP, SDLK_LCTRL));
    EXPECT_FALSE(input_.buttonHeld("Fire1"));

    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    EXPECT_TRUE(mapper_.handle(pad));
    EXPECT_TRUE(input_.buttonDown("Fire1"));
    // A key with no button assigned to it is reported as not handled, so the caller can use it for
    // something else.
    EXPECT_FALSE(mapper_.handle(key(SDL_KEYDOWN, SDLK_a)));
}

TEST_F(Mapping, LosingFocusLetsGoOfEverything) {
    mapper_.beginFrame();
    mapper_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1));
    mapper_.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    mapper_.handle(key(SDL_KEYDOWN, SDLK_RETURN));
    // The presses have to belong to an earlier frame: everything is then plainly held, and
    // releaseAll can let the pointers go within the new frame.
    endFrame();
    mapper_.beginFrame();
    mapper_.releaseAll();
    EXPECT_TRUE(input_.pointer(host::Input::kMouse)->upThisFrame);
    EXPECT_TRUE(input_.pointer(0)->upThisFrame);
    EXPECT_FALSE(input_.buttonHeld("Fire1"));
    // releaseAll has already forgotten the finger, so the lift that SDL still sends finds no
    // pointer and is not handled a second time.
    EXPECT_FALSE(mapper_.handle(finger(SDL_FINGERUP, 3, 0.5f, 0.5f))) << "its own lift comes later";
}

} // namespace
