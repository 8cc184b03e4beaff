#include "host/physics/contact_solver.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <cstddef>
#include <cstdint>

namespace host::bullet {

namespace {

// How far ahead the points are fetched; the headers, which say how many points there are, twice as far.
// Measured on a heap's landing: 4 places ahead saved about as much as 8, bodies fetched too saved nothing
// more (they are shared by many manifolds, so mostly in cache already).
constexpr int kAhead = 8;
constexpr std::uintptr_t kLine = 64;

void fetch(const void* from, std::size_t bytes) {
    const auto first = reinterpret_cast<std::uintptr_t>(from);
    for (std::uintptr_t at = first & ~(kLine - 1); at < first + bytes; at += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(at));
}

// A manifold's own fields (its bodies, how many points are in use, its thresholds) follow its points.
void fetchHeader(const btPersistentManifold& m) {
    fetch(&m.getContactPoint(0) + MANIFOLD_CACHE_SIZE,
          2 * sizeof(void*) + sizeof(int) + 2 * sizeof(btScalar));
}

void fetchPoints(const btPersistentManifold& m) {
    fetch(&m.getContactPoint(0), std::size_t(m.getNumContacts()) * sizeof(btManifoldPoint));
}

} // namespace

void ContactSolver::convertContacts(btPersistentManifold** manifolds, int count,
                                    const btContactSolverInfo& info) {
    // Bullet's own conversion is this loop without the fetches.
    for (int i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count) fetchHeader(*manifolds[i + 2 * kAhead]);
        if (i + kAhead < count) fetchPoints(*manifolds[i + kAhead]);
        convertContact(manifolds[i], info);
    }
}

} // namespace host::bullet
