/*
 * Places a copy of another object after a delay and then removes its own object.
 * CallInvokeFunction does the spawning and picks the ending: immediate destruction, or a second
 * routine that waits first.
 */
#include "reactions/on_enable_instantiate_obj_after_time.h"

#include "game_flow/sound_manager.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnEnableInstantiateObjAfterTime)

namespace {
constexpr double kLingerFor = 3.5;
}

void OnEnableInstantiateObjAfterTime::describe(host::ClassBuilder& c) {
    using O = OnEnableInstantiateObjAfterTime;
    c.field<&O::obj>("obj");
    c.field<&O::timer>("timer");
    c.field<&O::destroyItself>("destroyItself");
    c.field<&O::y>("y");
    c.routine<&O::CallInvokeFunction>("CallInvokeFunction");
    c.routine<&O::CallInvokeFunction1>("CallInvokeFunction1");
}

void OnEnableInstantiateObjAfterTime::onActivate() {
    startRoutine(CallInvokeFunction());
}

host::Routine OnEnableInstantiateObjAfterTime::CallInvokeFunction() {
    co_await host::wait(timer);
    // Taken before the sound request, so a missing obj does not leave a cue without a copy.
    const host::SceneObject& source = *obj;
    SoundManager::request(world(), &SoundManager::UFOWarp);
    // With y at 5 and this object at height 20, the copy appears at height 15; a negative y would
    // put it above.
    const host::Vector3 below = transform().position() - host::Vector3{0, y, 0};
    world().copy(source, below, source.transform().rotation()).setActive(true);
    if (destroyItself)
        world().destroy(object());
    else
        startRoutine(CallInvokeFunction1());
}

host::Routine OnEnableInstantiateObjAfterTime::CallInvokeFunction1() {
    co_await host::wait(kLingerFor);
    world().destroy(object());
}
