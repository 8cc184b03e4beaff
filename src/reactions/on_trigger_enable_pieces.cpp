/*
 * Wears a structure down hit by hit and replaces it with pieces when its health runs out.
 * onTriggerEntry sends each contact by tag to one of two hit methods, which share the health but
 * have separate flags. Both return early while enough health is left; otherwise they request the
 * sound and shake, place their own effects and finish in breakUp, which swaps the models.
 */
#include "reactions/on_trigger_enable_pieces.h"

#include "game_flow/game_manager.h"
#include "game_flow/saturating.h"
#include "game_flow/sound_manager.h"
#include "host/meta/class_registry.h"
#include "host/physics/physics_world.h"
#include "host/platform/log.h"
#include "host/render/render_components.h"
#include "host/scene/world_api.h"

#include <algorithm>
#include <string>

HOST_COMPONENT(OnTriggerEnablePieces)

namespace {
constexpr int kBrokenAt = 2;   // health at or below this breaks the structure
constexpr int kCracksAt = 350; // a glass pane shows its cracks once health is at or below this
constexpr host::Vector3 kSidewaysGravity{-12, 0, -13};
} // namespace

void OnTriggerEnablePieces::describe(host::ClassBuilder& c) {
    using O = OnTriggerEnablePieces;
    c.privateField<&O::oneTimeUsage>("oneTimeUsage");
    c.privateField<&O::oneTimeUsage1>("oneTimeUsage1");
    c.field<&O::hasNotRenderer>("hasNotRenderer");
    c.field<&O::building1>("building1");
    c.field<&O::building2>("building2");
    c.field<&O::building3>("building3");
    c.field<&O::renderer>("renderer");
    c.privateField<&O::_meshRenderer>("_meshRenderer");
    c.field<&O::explosionBoth>("explosionBoth");
    c.field<&O::explosion>("explosion");
    c.field<&O::gunExplosion>("gunExplosion");
    c.field<&O::buildingExplosion>("buildingExplosion");
    c.field<&O::pieces>("pieces");
    c.field<&O::hasMorePieces>("hasMorePieces");
    c.field<&O::morePieces>("morePieces");
    c.field<&O::originals>("originals");
    c.field<&O::health>("health");
    c.field<&O::GameManager>("GameManager");
    c.field<&O::isGlass>("isGlass");
    c.field<&O::tootaSheesha>("tootaSheesha");
}

void OnTriggerEnablePieces::onStart() {
    // Looked up once for breakUp; with hasNotRenderer set, breakUp switches off the renderer
    // object instead and this reference is not used.
    if (!hasNotRenderer) _meshRenderer = host::Ref<host::Renderer>(object().findComponent<host::Renderer>());
}

void OnTriggerEnablePieces::onTriggerEntry(const host::Contact& other) {
    if (other.tag == "break" && !oneTimeUsage) hitByBreak(other);
    // Health is shared but the flags are not: after a break by the other path, and with a positive
    // impact, the next "break3" entry finds health already low enough and runs its own break once.
    if (other.tag == "break3" && !oneTimeUsage1) hitByBreak3(other);
}

void OnTriggerEnablePieces::hitByBreak(const host::Contact& other) {
    ::GameManager& game = *GameManager;
    // Both numbers come from scene data (or a script's `set`).
    health = game_flow::saturatingSub(health, game.impactValue);
    if (isGlass) {
        // With health 400 and an impact of 30, the first hit leaves 370 and stops here, while the
        // second leaves 340 and shows the cracks. A pane with the default health of 100 cracks at
        // its first hit.
        if (health > kCracksAt) return;
        tootaSheesha->setActive(true);
    }
    // With health 100 and an impact of 49, the hits leave 51 and then 2, so the second one breaks
    // the structure.
    if (health > kBrokenAt) return;

    // Changed before breakUp shows the pieces, so the new gravity already applies when they
    // appear.
    if (isGlass) world().physics().setGravity(kSidewaysGravity);
    breakingNoiseAndShake();
    // The impact effect stands where the entering collider is; without one, the collider's object goes.
    if (game.isGunEnabled) {
        // The gun wins when both flags are set. Its effect takes the rotation of explosion, so
        // that reference is needed here although gunExplosion is what gets copied.
        const host::SceneObject& effect = *gunExplosion;
        const host::Quaternion turn = explosion->transform().rotation();
        world().copy(effect, other.object->transform().position(), turn);
    } else if (game.isUfoEnabled) {
        const host::SceneObject& effect = *explosion;
        world().copy(effect, other.object->transform().position(), effect.transform().rotation());
    } else if (host::SceneObject* entering = other.object.get()) {
        world().destroy(*entering);
    }
    const host::SceneObject& blast = *buildingExplosion;
    world().copy(blast, transform().position(), transform().rotation());
    breakUp();
    // Set only after a break; hits that merely take health return earlier and leave this path
    // open.
    oneTimeUsage = true;
}

void OnTriggerEnablePieces::hitByBreak3(const host::Contact& other) {
    health = game_flow::saturatingSub(health, GameManager->impactValue);
    // This path has no crack stage and leaves gravity alone, even for glass.
    if (health > kBrokenAt) return;
    breakingNoiseAndShake();
    world().log().write("MyCall");
    const host::SceneObject& effect = *explosionBoth;
    host::SceneObject* entering = other.object.get();
    // Without an entering object, the effect appears at the structure's own position.
    world().copy(effect, entering ? entering->transform().position() : transform().position(),
                 effect.transform().rotation());
    // Follows the copy above, which still reads this object's position.
    if (entering) world().destroy(*entering);
    breakUp();
    oneTimeUsage1 = true;
}

void OnTriggerEnablePieces::breakingNoiseAndShake() {
    // The first flag set decides the cue; with none set there is no sound, but the shake still
    // runs.
    if (building1)
        SoundManager::request(world(), &SoundManager::BuildingSmash1);
    else if (building2)
        SoundManager::request(world(), &SoundManager::BuildingSmash2);
    else if (building3)
        SoundManager::request(world(), &SoundManager::BuildingSmash3);
    // The shared shake; a scene without one skips it, as any request to a missing singleton is skipped.
    if (host::CameraShake* shake = host::CameraShake::shared(world())) {
        shake->Reset();
        // Assigned rather than added, so two breaks close together do not build up a longer shake.
        shake->shakeTime = shake->duration;
    }
}

void OnTriggerEnablePieces::breakUp() {
    // The second case disables only the drawing component, so this object itself stays active.
    if (hasNotRenderer)
        renderer->setActive(false);
    else
        _meshRenderer->setEnabled(false);
    pieces->setActive(true);
    if (!hasMorePieces) return;
    // Pairs, index for index; a list of originals shorter than its pieces is a configuration fault: the
    // pairs that exist swap, the rest stay as they are.
    const std::size_t pairs = std::min(morePieces.size(), originals.size());
    for (std::size_t k = 0; k < pairs; ++k) {
        morePieces[k]->setActive(true);
        originals[k]->setActive(false);
    }
    // With 5 morePieces and 3 originals, indexes 0 to 2 swap and 3 and 4 are reported. Surplus
    // originals stay as they are without a message.
    if (pairs < morePieces.size())
        world().log().write("OnTriggerEnablePieces on '" + object().name() + "': originals has " +
                            std::to_string(originals.size()) + " entries for " +
                            std::to_string(morePieces.size()) + " morePieces; only " + std::to_string(pairs) +
                            " pairs swap");
}
