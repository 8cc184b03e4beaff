#pragma once

// Private to src/host/physics (Bullet types): the constraint solver.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace host::bullet {

/// Bullet's sequential impulse solver, reading ahead. The solver turns each contact manifold of an island
/// into solver rows in the order the islands list them, which is not the order of the manifolds in
/// memory: in a heap of thousands of pieces nearly every manifold is a cache miss when the solver first
/// reads it, once for its header and once for its points, and each read waits for the one before. Where
/// the world holds more manifolds than the cache does, the manifolds some places ahead are fetched while
/// the solver works on the current one (a quarter of the conversion's time in a heap); a room of a few
/// hundred pieces keeps its manifolds in cache, and there the fetches would only cost. What the solver
/// computes is unchanged either way.
class ContactSolver final : public btSequentialImpulseConstraintSolver {
  public:
    // Called once a step, before the islands are solved, with the world's count of manifolds.
    void prepareSolve(int bodies, int manifolds) override;

  protected:
    void convertContacts(btPersistentManifold** manifolds, int count,
                         const btContactSolverInfo& info) override;

  private:
    bool readAhead_ = false; // whether this step's manifolds outgrow the cache
};

} // namespace host::bullet
