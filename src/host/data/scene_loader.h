#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace host {

class Component;
struct FieldInfo;
class World;

/// Reads a scene file into the world. The whole file is checked before anything of it goes live: an
/// unknown type or field, a value of the wrong type, a reference that resolves to nothing, a duplicate
/// sibling name or malformed JSON refuses the file with one error naming the file and the JSON path,
/// and nothing of it is loaded.
class SceneLoader {
  public:
    explicit SceneLoader(World& world) : world_(world) {}

    /// Runs after the file has passed every check and before its objects go live (the scene manager
    /// clears the old scene here, so that a refused file leaves it standing).
    using BeforeCommit = std::function<void()>;

    /// Loads the file; on failure returns false with `error` set to "FILE: PATH: what was wrong".
    [[nodiscard]] bool load(const std::filesystem::path& file, std::string& error,
                            const BeforeCommit& beforeCommit = {});
    /// The same for a file's text in memory; `file` names it in errors.
    [[nodiscard]] bool loadText(std::string_view text, const std::string& file, std::string& error,
                                const BeforeCommit& beforeCommit = {});

    /// Writes one field of a live component from JSON text, checked as the scene data would be; references
    /// are relative to the component's object.
    [[nodiscard]] bool setField(Component& component, const FieldInfo& field, std::string_view json,
                                std::string& error);

  private:
    World& world_;
};

} // namespace host
