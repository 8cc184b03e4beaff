#pragma once

#include "host/scene/component.h"
#include "host/scene/ref.h"
#include "host/scene/scene_object.h"

#include <vector>

class GameManager;

namespace host {
class Renderer;
} // namespace host

/// A breakable structure: each collider tagged "break" or "break3" that enters its trigger takes
/// GameManager.impactValue from its health, and once health is at most 2 the structure swaps its intact
/// model for loose pieces, with a sound cue, a camera shake and explosion effects. Each of the two hit
/// paths breaks it at most once. A glass pane shows its cracks first and tips the world's gravity sideways
/// when it breaks.
class OnTriggerEnablePieces : public host::Component {
  public:
    using ObjectList = std::vector<host::Ref<host::SceneObject>>;

    bool hasNotRenderer = false;
    bool building1 = false;
    bool building2 = false;
    bool building3 = false;
    host::Ref<host::SceneObject> renderer;
    host::Ref<host::SceneObject> explosionBoth;
    host::Ref<host::SceneObject> explosion;
    host::Ref<host::SceneObject> gunExplosion;
    host::Ref<host::SceneObject> buildingExplosion;
    host::Ref<host::SceneObject> pieces;
    bool hasMorePieces = false;
    ObjectList morePieces;
    ObjectList originals;
    int health = 100;
    host::Ref<::GameManager> GameManager;
    bool isGlass = false;
    host::Ref<host::SceneObject> tootaSheesha;

    void onStart() override;
    void onTriggerEntry(const host::Contact& other) override;
    static void describe(host::ClassBuilder& c);

    /// Whether either hit path has broken the structure.
    [[nodiscard]] bool broken() const { return oneTimeUsage || oneTimeUsage1; }

  private:
    void hitByBreak(const host::Contact& other);
    void hitByBreak3(const host::Contact& other);
    /// The sound cue and the camera shake of a break.
    void breakingNoiseAndShake();
    /// Hides the intact model and shows the pieces.
    void breakUp();

    bool oneTimeUsage = false;
    bool oneTimeUsage1 = false;
    host::Ref<host::Renderer> _meshRenderer; // a MeshRenderer, or any renderer
};
