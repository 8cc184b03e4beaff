/*
 * Publishes the sound fields and cue operations to the host by name and routes cue requests to the
 * one live player. A player makes itself the world's singleton when it starts; request() looks
 * that singleton up and runs the chosen cue on it. One-shot cues pass through oneShot() to the
 * audio source found in onStart(), so they need a started player, whereas the laser works by
 * switching a separate object on and off.
 */
#include "game_flow/sound_manager.h"

#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

HOST_COMPONENT(SoundManager)

void SoundManager::describe(host::ClassBuilder& c) {
    using S = SoundManager;
    // The strings are the names the host gets for the members, so renaming a C++ member does not
    // change them.
    c.privateField<&S::_audioSource>("_audioSource");
    c.field<&S::_lazerAudioSource>("_lazerAudioSource");
    c.field<&S::buildingSmash1>("buildingSmash1");
    c.field<&S::buildingSmash2>("buildingSmash2");
    c.field<&S::buildingSmash3>("buildingSmash3");
    c.field<&S::rocketLaunch>("rocketLaunch");
    c.field<&S::fireworks>("fireworks");
    c.field<&S::nuke>("nuke");
    c.field<&S::ufoWarp>("ufoWarp");
    c.field<&S::ufo>("ufo");
    c.field<&S::planeSimple>("planeSimple");
    c.field<&S::planeA10>("planeA10");
    c.field<&S::alarm>("alarm");
    c.field<&S::antimatter>("antimatter");
    c.field<&S::blackHole>("blackHole");
    c.field<&S::magnet>("magnet");
    c.field<&S::shotGun>("shotGun");
    c.field<&S::pistol>("pistol");
    c.field<&S::click>("click");
    c.operation<&S::BuildingSmash1>("BuildingSmash1");
    c.operation<&S::BuildingSmash2>("BuildingSmash2");
    c.operation<&S::BuildingSmash3>("BuildingSmash3");
    c.operation<&S::RocketLaunch>("RocketLaunch");
    c.operation<&S::FireWorks>("FireWorks");
    c.operation<&S::Nuke>("Nuke");
    c.operation<&S::UFOWarp>("UFOWarp");
    c.operation<&S::UFO>("UFO");
    c.operation<&S::PlaneSimple>("PlaneSimple");
    c.operation<&S::PlaneA10>("PlaneA10");
    c.operation<&S::Click>("Click");
    c.operation<&S::Animatter>("Animatter");
    c.operation<&S::StartLazer>("StartLazer");
    c.operation<&S::StopLazer>("StopLazer");
    c.operation<&S::BlackHole>("BlackHole");
    c.operation<&S::Magnet>("Magnet");
    c.operation<&S::Alarm>("Alarm");
    c.operation<&S::ShotGun>("ShotGun");
    c.operation<&S::Pistol>("Pistol");
}

SoundManager* SoundManager::instance(const host::WorldApi& world) {
    return world.singleton<SoundManager>();
}

void SoundManager::request(const host::WorldApi& world, void (SoundManager::*cue)()) {
    SoundManager* player = instance(world);
    if (!player) return;
    // The lambda captures locals by reference, so it has to finish before request() returns.
    player->world().runAs(*player, [&] { (player->*cue)(); });
}

void SoundManager::onStart() {
    world().setSingleton(*this);
    // Replaces whatever the field held before, so one-shot cues sound on the player's own object.
    _audioSource = host::Ref<host::AudioSource>(object().findComponent<host::AudioSource>());
}

void SoundManager::StartLazer() {
    // Being active is a state and not a count: after several starts, one StopLazer() still ends
    // the sound.
    _lazerAudioSource->setActive(true);
}

void SoundManager::StopLazer() {
    _lazerAudioSource->setActive(false);
}

void SoundManager::oneShot(const host::AudioClip& clip) {
    _audioSource->PlayOneShot(clip);
}
