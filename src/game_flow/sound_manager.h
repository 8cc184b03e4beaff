#pragma once

#include "host/audio/audio_clip.h"
#include "host/audio/audio_source.h"
#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

/// The gameplay scene's single sound-cue player: one operation per sound event. One-shot cues overlap on
/// the audio source of its own object; the laser is a looping sound that sounds while its object is active.
class SoundManager : public host::Component {
  public:
    /// The live player, set when one starts; empty before the first start and once its scene is gone.
    /// The world's live player: the one that started last; null before that and once it is gone.
    [[nodiscard]] static SoundManager* instance(const host::WorldApi& world);

    host::Ref<host::SceneObject> _lazerAudioSource;
    host::AudioClip buildingSmash1;
    host::AudioClip buildingSmash2;
    host::AudioClip buildingSmash3;
    host::AudioClip rocketLaunch;
    host::AudioClip fireworks;
    host::AudioClip nuke;
    host::AudioClip ufoWarp;
    host::AudioClip ufo;
    host::AudioClip planeSimple;
    host::AudioClip planeA10;
    host::AudioClip alarm;
    host::AudioClip antimatter;
    host::AudioClip blackHole;
    host::AudioClip magnet;
    host::AudioClip shotGun;
    host::AudioClip pistol;
    host::AudioClip click;

    SoundManager() = default;
    SoundManager(const SoundManager&) = default;

    /// Plays a cue on the live player; skipped when there is none. A fault inside the cue is reported
    /// against the player and does not end the requester's handler.
    static void request(const host::WorldApi& world, void (SoundManager::*cue)());

    void onStart() override;

    void BuildingSmash1() { oneShot(buildingSmash1); }
    void BuildingSmash2() { oneShot(buildingSmash2); }
    void BuildingSmash3() { oneShot(buildingSmash3); }
    void RocketLaunch() { oneShot(rocketLaunch); }
    void FireWorks() { oneShot(fireworks); }
    void Nuke() { oneShot(nuke); }
    void UFOWarp() { oneShot(ufoWarp); }
    void UFO() { oneShot(ufo); }
    void PlaneSimple() { oneShot(planeSimple); }
    void PlaneA10() { oneShot(planeA10); }
    void Click() { oneShot(click); }
    void Animatter() { oneShot(antimatter); }
    void StartLazer();
    void StopLazer();
    void BlackHole() { oneShot(blackHole); }
    void Magnet() { oneShot(magnet); }
    void Alarm() { oneShot(alarm); }
    void ShotGun() { oneShot(shotGun); }
    void Pistol() { oneShot(pistol); }

    static void describe(host::ClassBuilder& c);

  private:
    void oneShot(const host::AudioClip& clip);

    host::Ref<host::AudioSource> _audioSource;
};
