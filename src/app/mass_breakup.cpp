#include "app/mass_breakup.h"

#include "game_flow/game_manager.h"
#include "host/physics/physics_world.h"
#include "host/scene/scene_object.h"
#include "host/scene/world_api.h"
#include "reactions/on_trigger_enable_pieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace app {

namespace {

constexpr std::array<const char*, 3> kEnvironments = {"/Jail", "/Classroom", "/SpaceStation"};
constexpr float kLayerGap = 0.3f; // between one layer of pieces and the next

struct Bounds {
    host::Vector3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max()};
    host::Vector3 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                     -std::numeric_limits<float>::max()};
};

// The world-space box around a group's pieces (each piece a unit box scaled by its object).
Bounds boundsOf(const host::SceneObject& group) {
    Bounds b;
    for (const host::SceneObject* piece : group.transform().children()) {
        const host::Vector3 c = piece->transform().position();
        const host::Vector3 s = piece->transform().lossyScale();
        const host::Vector3 half{std::abs(s.x) / 2, std::abs(s.y) / 2, std::abs(s.z) / 2};
        b.lo = {std::min(b.lo.x, c.x - half.x), std::min(b.lo.y, c.y - half.y),
                std::min(b.lo.z, c.z - half.z)};
        b.hi = {std::max(b.hi.x, c.x + half.x), std::max(b.hi.y, c.y + half.y),
                std::max(b.hi.z, c.z + half.z)};
    }
    return b;
}

// The step from one layer of a group's pieces to the next: along the thinnest extent of their bounds, toward
// the room's middle for a horizontal one, upward for a vertical one.
host::Vector3 layerStep(const Bounds& b, host::Vector3 middle) {
    const host::Vector3 size = b.hi - b.lo;
    const host::Vector3 centre = (b.lo + b.hi) * 0.5f;
    if (size.y <= size.x && size.y <= size.z) return {0, size.y + kLayerGap, 0};
    if (size.x <= size.z) return {std::copysign(size.x + kLayerGap, middle.x - centre.x), 0, 0};
    return {0, 0, std::copysign(size.z + kLayerGap, middle.z - centre.z)};
}

const char* shownEnvironment(host::WorldApi& world) {
    for (const char* path : kEnvironments)
        if (host::SceneObject* env = world.find(path); env && env->activeSelf()) return path;
    return nullptr;
}

// Switches an environment on with only its breakable structures.
void showStructuresOnly(host::SceneObject& environment) {
    for (host::SceneObject* child : environment.transform().children())
        if (!child->findComponent<OnTriggerEnablePieces>()) child->setActive(false);
    environment.setActive(true);
}

} // namespace

std::vector<OnTriggerEnablePieces*> activeStructures(host::WorldApi& world) {
    std::vector<OnTriggerEnablePieces*> structures;
    world.forEachObject([&structures](host::SceneObject& o) {
        if (auto* s = o.findComponent<OnTriggerEnablePieces>(); s && s->isActiveAndEnabled())
            structures.push_back(s);
    });
    return structures;
}

Breakup breakAll(host::WorldApi& world, const std::vector<OnTriggerEnablePieces*>& structures) {
    Breakup made;
    host::SceneObject* manager = world.find("/GameManager");
    GameManager* game = manager ? manager->findComponent<GameManager>() : nullptr;
    if (!game) return made;
    game->impactValue = 1000;
    game->isGunEnabled = game->isUfoEnabled = false;
    // One hit each, from an object of its own (a break without an impact effect removes what hit it).
    for (OnTriggerEnablePieces* s : structures) {
        host::SceneObject& shot = world.createObject("BreakupHit");
        shot.setTag("break");
        host::Contact hit;
        hit.object = host::Ref<host::SceneObject>(&shot);
        hit.tag = "break";
        world.runAs(*s, [s, &hit] { s->onTriggerEntry(hit); });
        ++made.structures;
        if (host::SceneObject* pieces = s->pieces.get()) made.pieces += int(pieces->transform().childCount());
    }
    return made;
}

Breakup breakEverywhere(host::WorldApi& world, int layers) {
    const char* shown = shownEnvironment(world);
    host::Vector3 middle;
    if (shown)
        if (host::SceneObject* floor = world.find(std::string(shown) + "/Floor"))
            middle = floor->transform().position();
    for (const char* path : kEnvironments)
        if (host::SceneObject* env = world.find(path); env && path != shown) showStructuresOnly(*env);

    const std::vector<OnTriggerEnablePieces*> structures = activeStructures(world);
    // The extra layers are copies of each structure's pieces, made while they are still switched off.
    std::vector<host::SceneObject*> extra;
    int extraPieces = 0;
    for (OnTriggerEnablePieces* s : structures) {
        host::SceneObject* pieces = s->pieces.get();
        if (!pieces || pieces->transform().childCount() == 0) continue;
        const host::Vector3 step = layerStep(boundsOf(*pieces), middle);
        for (int k = 1; k < layers; ++k) {
            extra.push_back(&world.copy(*pieces, pieces->transform().position() + step * float(k),
                                        pieces->transform().rotation()));
            extraPieces += int(pieces->transform().childCount());
        }
    }
    Breakup made = breakAll(world, structures);
    for (host::SceneObject* layer : extra)
        layer->setActive(true);
    made.pieces += extraPieces;
    return made;
}

} // namespace app
