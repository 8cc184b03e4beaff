#pragma once

// The heaviest destruction the shipped Gameplay scene can show, for the benchmarks and the desktop's
// benchmark mode: every breakable structure of the three environments brought into the room on screen,
// each of them breaking several times over, all at the same instant.

#include <vector>

class OnTriggerEnablePieces;

namespace host {
class SceneObject;
class WorldApi;
} // namespace host

namespace app {

/// What one call of breakAll or breakEverywhere broke.
struct Breakup {
    int structures = 0;
    int pieces = 0; // debris bodies that came out, the extra layers included
};

/// The active breakable structures, in scene order.
[[nodiscard]] std::vector<OnTriggerEnablePieces*> activeStructures(host::WorldApi& world);

/// Breaks each structure with one "break" hit that uses up its health (GameManager.impactValue raised for
/// it, no gun or UFO effect), as a shot would: pieces, cue, shake, dust; glass tips the gravity.
Breakup breakAll(host::WorldApi& world, const std::vector<OnTriggerEnablePieces*>& structures);

/// Shows the structures of the environments that are switched off in the one that is on (without their
/// rooms, lights and props), then breaks every structure at once; each structure's pieces come out
/// `layers` times, the extra layers stacked beside the first along the pieces' thinnest extent, toward the
/// room's middle (or upward), so that they start apart.
Breakup breakEverywhere(host::WorldApi& world, int layers);

} // namespace app
