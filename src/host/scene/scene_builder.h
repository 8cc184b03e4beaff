#pragma once

#include <string>
#include <vector>

namespace host {

class SceneObject;
class World;

/// What the scene loader needs beyond the components' API: hierarchies built detached from the live
/// scene, then put live together, made templates, or freed without a handler when a file is refused.
class SceneBuilder {
  public:
    explicit SceneBuilder(World& world) : world_(world) {}

    /// A detached object that belongs to nothing yet.
    SceneObject& createDetached(std::string name, SceneObject* parent, bool isTemplate = false);
    /// Puts a detached hierarchy into the live scene as a root (or under `parent`) and activates it.
    void attach(SceneObject& root, SceneObject* parent = nullptr);
    /// Puts detached roots into the live scene together: all are in place before any handler runs.
    void attachAll(const std::vector<SceneObject*>& roots);
    /// Makes a detached hierarchy a template: never live, only copied.
    void attachTemplate(SceneObject& root);
    /// Frees a detached hierarchy without running any handler (a refused scene file).
    void discardDetached(SceneObject& root);

  private:
    World& world_;
};

} // namespace host
