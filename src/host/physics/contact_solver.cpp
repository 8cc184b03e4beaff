#include "host/physics/contact_solver.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <cstddef>
#include <cstdint>

namespace host::bullet {

namespace {

// How far ahead the points are fetched; the headers, which say how many points there are, twice as far.
// Measured on a heap: 4 places ahead saved about as much as 8, and fetching the two bodies or the rows
// about to be written as well saved nothing more.
constexpr int kAhead = 8;
// Up to this many manifolds in the world (880 bytes each) they are mostly in cache when the solver reads
// them, and fetching ahead costs more than it saves: the rooms of 300-400 pieces hold up to about 2,000,
// and there the fetches made a manifold's conversion a seventh slower; a heap of 2,000-3,000 pieces holds
// 8,000-20,000.
constexpr int kCachedManifolds = 4096;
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

void ContactSolver::prepareSolve(int bodies, int manifolds) {
    btSequentialImpulseConstraintSolver::prepareSolve(bodies, manifolds);
    readAhead_ = manifolds > kCachedManifolds;
}

void ContactSolver::convertContacts(btPersistentManifold** manifolds, int count,
                                    const btContactSolverInfo& info) {
    if (!readAhead_) {
        btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
        return;
    }
    // Bullet's own conversion is this loop without the fetches.
    for (int i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count) fetchHeader(*manifolds[i + 2 * kAhead]);
        if (i + kAhead < count) fetchPoints(*manifolds[i + kAhead]);
        convertContact(manifolds[i], info);
    }
}

} // namespace host::bullet
