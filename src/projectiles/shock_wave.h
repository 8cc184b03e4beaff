#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"

namespace host {
class AudioSource;
}

/// The sound of a shock wave reaching the player: plays from its start each time an object tagged
/// "Player" enters the wave's trigger.
class ShockWave : public host::Component {
  public:
    host::Ref<host::AudioSource> shockwaveSound;

    void onTriggerEntry(const host::Contact& contact) override;
    static void describe(host::ClassBuilder& c);
};
