#pragma once

#include "host/scene/frame_system.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class World;

/// The scenes of the data folder: the build list (data/scenes/build.json), the active scene, and loads by
/// name or build index, which take place at the end of the frame. Objects kept across loads carry over.
class SceneManager final : public FrameSystem {
  public:
    using Listener = std::function<void(const std::string& name, int buildIndex)>;

    explicit SceneManager(World& world) : world_(world) {}

    /// Reads the build list from DATA/scenes/build.json: {"scenes": ["First", "Gameplay", ...]}.
    [[nodiscard]] bool setDataFolder(const std::filesystem::path& folder, std::string& error);
    [[nodiscard]] const std::filesystem::path& dataFolder() const { return folder_; }
    [[nodiscard]] const std::vector<std::string>& buildList() const { return buildList_; }
    [[nodiscard]] int buildIndexOf(std::string_view name) const;

    /// Asks for a scene by name; it loads at the end of this frame (the last request wins).
    void load(std::string_view name);
    void load(int buildIndex);
    /// Loads at once, replacing the current scene; false with `error` set when the file is refused. Asked
    /// for inside a frame, it loads at the frame's end instead, as load() does.
    [[nodiscard]] bool loadNow(std::string_view name, std::string& error);

    [[nodiscard]] const std::string& activeName() const { return active_; }
    [[nodiscard]] int activeBuildIndex() const { return buildIndexOf(active_); }
    [[nodiscard]] bool loadPending() const { return pending_.has_value(); }

    /// Called with every completed load.
    void onLoaded(Listener listener) { listeners_.push_back(std::move(listener)); }

    /// End of frame: performs a requested load, if any.
    void performPendingLoad();
    void afterFrame() override { performPendingLoad(); }

  private:
    [[nodiscard]] std::filesystem::path fileOf(std::string_view name) const;

    World& world_;
    std::filesystem::path folder_;
    std::vector<std::string> buildList_;
    std::string active_;
    std::optional<std::string> pending_;
    std::vector<Listener> listeners_;
    bool performingPending_ = false;
};

} // namespace host
