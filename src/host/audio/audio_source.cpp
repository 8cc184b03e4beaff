/*
 * Turns a scene object's play and stop requests into backend calls. One-shots go straight through
 * and leave no state here, while the source's own sound is tracked by playing_ and by the voice id
 * that Stop() passes on to end it. Activation may start that sound; deactivation ends it.
 */
#include "host/audio/audio_source.h"

#include "host/audio/audio_system.h"
#include "host/meta/class_registry.h"
#include "host/scene/world_api.h"

namespace host {

HOST_COMPONENT(AudioSource)

void AudioSource::describe(ClassBuilder& c) {
    c.field<&AudioSource::clip>("clip");
    c.field<&AudioSource::loop>("loop");
    c.field<&AudioSource::playOnActivate>("playOnActivate");
    c.field<&AudioSource::volume>("volume");
    c.field<&AudioSource::mute>("mute");
    c.privateField<&AudioSource::playing_>("playing");
    c.operation<&AudioSource::Play>("Play");
    c.operation<&AudioSource::Stop>("Stop");
}

void AudioSource::PlayOneShot(const AudioClip& oneShotClip, float volumeScale) {
    if (oneShotClip.empty() || !object().activeInHierarchy()) return;
    world().audio().backend().oneShot(object().path(), oneShotClip, mute ? 0 : volume * volumeScale);
}

void AudioSource::Play() {
    if (clip.empty() || !isActiveAndEnabled()) return;
    AudioSystem& audio = world().audio();
    // Taken once and kept, so a replay reuses the same voice; ids start at 1, which lets 0 mean
    // none yet.
    if (voice_ == 0) voice_ = audio.newVoice();
    if (playing_ && loop) return; // a looping source keeps sounding
    if (playing_) audio.backend().stop(voice_);
    playing_ = true;
    // Volume and mute are read as the sound starts; changing them later does not alter it.
    if (loop)
        audio.backend().loopStart(voice_, object().path(), clip, mute ? 0 : volume);
    else
        audio.backend().play(voice_, object().path(), clip, mute ? 0 : volume);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (loop)
        world().audio().backend().loopStop(voice_, object().path(), clip);
    else
        world().audio().backend().stop(voice_);
}

void AudioSource::onActivate() {
    if (playOnActivate) Play();
}

void AudioSource::onDeactivate() {
    Stop();
}

} // namespace host
