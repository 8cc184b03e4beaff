/*
 * Wires up the shared services in dependency order: preferences log through the platform, and the
 * scene host takes both of these and the audio system. Scene loading is then forwarded to the
 * world's scene manager, so openData has to succeed before loadFirstScene can fall back on the
 * build list.
 */
#include "app/app_host.h"

#include "host/audio/builtin_sounds.h"
#include "host/data/scene_manager.h"
#include "host/prefs/player_settings.h"
#include "host/scene/world.h"

namespace app {

AppHost::AppHost(host::AudioBackend& audioBackend, const std::filesystem::path& prefsFile,
                 const std::function<void(host::Platform&)>& attach)
    : audio_(audioBackend) {
    if (attach) attach(platform_);
    prefs_ = std::make_unique<host::Preferences>(
        prefsFile.empty() ? host::Preferences::defaultPath() : prefsFile, platform_.log);
    for (const host::BuiltinSound& sound : host::builtinSounds())
        audio_.addBuiltinClip(std::string(sound.name));
    scene_ = std::make_unique<host::SceneHost>(platform_, *prefs_, audio_);
    // Comes last because world() dereferences scene_, which is null until the line above.
    host::PlayerSettings::read(*prefs_).apply(world());
}

bool AppHost::openData(const std::filesystem::path& dataFolder, std::string& error) {
    return world().scenes().setDataFolder(dataFolder, error);
}

bool AppHost::loadFirstScene(const std::string& scene, std::string& error) {
    const auto& list = world().scenes().buildList();
    // Only the fallback needs an entry for list.front(); a named scene goes straight to loadNow.
    if (scene.empty() && list.empty()) {
        error = "the build list names no scene";
        return false;
    }
    return world().scenes().loadNow(scene.empty() ? list.front() : scene, error);
}

} // namespace app
