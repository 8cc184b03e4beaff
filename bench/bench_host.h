#pragma once

#include "host/audio/audio_system.h"
#include "host/audio/recording_backend.h"
#include "host/platform/platform.h"
#include "host/prefs/preferences.h"
#include "host/scene_host.h"
#include "temp_folder.h"

namespace bench {

/// A headless scene host as the runner builds it: platform services, preferences in a throwaway file and
/// audio that only records. Benchmarks drive world() directly.
class BenchHost {
  public:
    BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    [[nodiscard]] host::World& world() { return scene_.world(); }

  private:
    // Declaration order is teardown order reversed: the world goes before the services it uses.
    TempFolder folder_;
    host::Platform platform_;
    host::Preferences prefs_;
    host::RecordingAudioBackend backend_;
    host::AudioSystem audio_;
    host::SceneHost scene_;
};

} // namespace bench
