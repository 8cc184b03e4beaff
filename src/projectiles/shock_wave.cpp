/*
 * Filters trigger entries by tag and plays one audio source for each match, with no latch, so
 * re-entry sounds again.
 */
#include "projectiles/shock_wave.h"

#include "host/audio/audio_source.h"
#include "host/meta/class_registry.h"

HOST_COMPONENT(ShockWave)

void ShockWave::describe(host::ClassBuilder& c) {
    c.field<&ShockWave::shockwaveSound>("shockwaveSound");
}

void ShockWave::onTriggerEntry(const host::Contact& contact) {
    if (contact.tag != "Player") return;
    shockwaveSound->Play();
}
