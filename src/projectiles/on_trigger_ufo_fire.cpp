/*
 * Turns a ground contact into a sound request and a blast copy, then sets oneTimeUsage so that
 * later contacts return early.
 */
#include "projectiles/on_trigger_ufo_fire.h"

#include "game_flow/sound_manager.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(OnTriggerUFOFire)

void OnTriggerUFOFire::describe(host::ClassBuilder& c) {
    c.privateField<&OnTriggerUFOFire::oneTimeUsage>("oneTimeUsage");
    c.field<&OnTriggerUFOFire::ufoBlast>("ufoBlast");
}

void OnTriggerUFOFire::onContact(const host::Contact& contact) {
    if (contact.tag != "ground" || oneTimeUsage) return;
    SoundManager::request(world(), &SoundManager::UFOWarp);
    const host::SceneObject& blast = *ufoBlast;
    // The position comes from this object but the rotation from the template, so the blast doesn't
    // inherit the tilt of whatever touched the ground.
    world().copy(blast, transform().position(), blast.transform().rotation());
    oneTimeUsage = true;
}
