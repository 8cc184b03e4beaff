#pragma once

#include "host/audio/audio_clip.h"
#include "host/audio/audio_source.h"
#include "host/scene/component.h"
#include "host/ui/widgets.h"

namespace demo {

/// The demo scene's button: drops a copy of a box template above the floor and counts the drops.
class BoxSpawner : public host::Component {
  public:
    host::Ref<host::SceneObject> boxTemplate;
    host::Vector3 spawnPoint{0, 6, 0};
    host::AudioClip dropClip;
    host::Ref<host::AudioSource> audioSource;
    host::Ref<host::Text> counter;

    void Spawn();
    static void describe(host::ClassBuilder& c);

  private:
    int spawned_ = 0;
};

/// Turns its object about the vertical axis; the demo's slider sets the speed.
class Spinner : public host::Component {
  public:
    float degreesPerSecond = 45;

    void SetSpeed(float value) { degreesPerSecond = value; }
    void onFrame() override;
    static void describe(host::ClassBuilder& c);
};

} // namespace demo
