#pragma once

#include "host/audio/audio_backend.h"
#include "host/audio/audio_system.h"
#include "host/platform/platform.h"
#include "host/prefs/preferences.h"
#include "host/scene_host.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace app {

/// What both executables share: the platform services, the preferences, the audio system over a given
/// backend, and the world with the data folder's scenes.
class AppHost {
  public:
    /// `prefsFile` empty: the user's data directory. `attach` runs before anything can log, so that a
    /// frontend sees every line (a damaged preferences file is reported while the store opens).
    AppHost(host::AudioBackend& audioBackend, const std::filesystem::path& prefsFile,
            const std::function<void(host::Platform&)>& attach = {});

    /// Reads the data folder's build list; false with `error` set when it is unusable.
    [[nodiscard]] bool openData(const std::filesystem::path& dataFolder, std::string& error);
    /// Loads a scene by name, or the first of the build list when `scene` is empty.
    [[nodiscard]] bool loadFirstScene(const std::string& scene, std::string& error);

    [[nodiscard]] host::Platform& platform() { return platform_; }
    [[nodiscard]] host::Preferences& prefs() { return *prefs_; }
    [[nodiscard]] host::AudioSystem& audio() { return audio_; }
    [[nodiscard]] host::World& world() { return scene_->world(); }
    [[nodiscard]] host::SceneHost& scene() { return *scene_; }

  private:
    host::Platform platform_;
    std::unique_ptr<host::Preferences> prefs_;
    host::AudioSystem audio_;
    std::unique_ptr<host::SceneHost> scene_; // the world and its systems
};

} // namespace app
