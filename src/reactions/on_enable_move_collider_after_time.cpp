/*
 * Moves its object upward for a limited time, using three routines and a flag that onFrame reads.
 * Activation starts two waits side by side: one detaches the object, the other sets enableLerp and
 * starts the last routine, which ends the sweep by destroying the object.
 */
#include "reactions/on_enable_move_collider_after_time.h"

#include "host/math/mathf.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnEnableMoveColliderAfterTime)

namespace {
constexpr float kRate = 1.4f;
constexpr host::Vector3 kRise{0, 30, 0};
constexpr double kSweepFor = 2.5;
} // namespace

void OnEnableMoveColliderAfterTime::describe(host::ClassBuilder& c) {
    using O = OnEnableMoveColliderAfterTime;
    c.field<&O::timer>("timer");
    c.field<&O::obj>("obj");
    c.field<&O::hasObjToUnparent>("hasObjToUnparent");
    c.privateField<&O::enableLerp>("enableLerp");
    c.routine<&O::CallInvokeFunction>("CallInvokeFunction");
    c.routine<&O::CallInvokeFunction1>("CallInvokeFunction1");
    c.routine<&O::CallInvokeFunction2>("CallInvokeFunction2");
}

void OnEnableMoveColliderAfterTime::onActivate() {
    startRoutine(CallInvokeFunction());
    startRoutine(CallInvokeFunction1());
}

void OnEnableMoveColliderAfterTime::onFrame() {
    if (!enableLerp) return;
    // The share of the 30 units covered in this frame: 0.02 s gives 0.028, a rise of 0.84 units.
    // The clamp limits one frame to 30 units, which takes effect above about 0.71 s.
    const float t = host::clamp(kRate * world().time().deltaTime(), 0.0f, 1.0f);
    const host::Vector3 p = transform().position();
    // The goal is always 30 units above where the object is now: a steady rise.
    transform().setPosition(p + ((p + kRise) - p) * t);
}

host::Routine OnEnableMoveColliderAfterTime::CallInvokeFunction() {
    co_await host::wait(timer);
    if (hasObjToUnparent) obj->transform().detach();
    enableLerp = true;
    startRoutine(CallInvokeFunction2());
}

host::Routine OnEnableMoveColliderAfterTime::CallInvokeFunction1() {
    // With a timer of 4, the object leaves its parent at 2 s and starts to rise at 4 s.
    co_await host::wait(timer * 0.5);
    transform().detach();
}

host::Routine OnEnableMoveColliderAfterTime::CallInvokeFunction2() {
    co_await host::wait(kSweepFor);
    world().destroy(object());
}
