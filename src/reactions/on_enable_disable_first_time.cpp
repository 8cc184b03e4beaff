/*
 * Every activation starts a one-second wait, and the first wait to finish sets a flag and hides
 * the object. Waits that end later find the flag set and change nothing.
 */
#include "reactions/on_enable_disable_first_time.h"

#include "host/meta/class_registry.h"
#include "host/scene/scene_object.h"
#include "host/ui/rect_transform.h"

HOST_COMPONENT(OnEnableDisableFirstTime)

namespace {
constexpr double kShownFor = 1;
constexpr host::Vector2 kJoystickPlace{205, 205};
} // namespace

void OnEnableDisableFirstTime::describe(host::ClassBuilder& c) {
    using O = OnEnableDisableFirstTime;
    c.privateField<&O::oneTime>("oneTime");
    c.field<&O::isJoyStick>("isJoyStick");
    c.privateField<&O::tr>("tr");
    c.routine<&O::CallInvokeFunction>("CallInvokeFunction");
}

void OnEnableDisableFirstTime::onStart() {
    if (!isJoyStick) return;
    tr = host::Ref<host::RectTransform>(object().findComponent<host::RectTransform>());
    // The lookup result is used at once, so a joystick object must carry a RectTransform.
    tr->position = kJoystickPlace;
}

void OnEnableDisableFirstTime::onActivate() {
    startRoutine(CallInvokeFunction());
}

host::Routine OnEnableDisableFirstTime::CallInvokeFunction() {
    co_await host::wait(kShownFor);
    // Tested after the wait, so of two overlapping waits just the first to end hides the object.
    if (oneTime) co_return;
    oneTime = true;
    object().setActive(false);
}
