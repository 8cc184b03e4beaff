#pragma once

// Private to src/host/physics (Bullet types): the constraint solver.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace host::bullet {

/// Bullet's sequential impulse solver, reading ahead. The solver turns each contact manifold of an island
/// into solver rows in the order the islands list them, which is not the order of the manifolds in
/// memory: in a heap of thousands of pieces nearly every manifold is a cache miss when the solver first
/// reads it, once for its header and once for its points, and each read waits for the one before. Here
/// the manifolds some places ahead are fetched while the solver works on the current one (a quarter of
/// the conversion's time at the heap's landing). What the solver computes is unchanged.
class ContactSolver final : public btSequentialImpulseConstraintSolver {
  protected:
    void convertContacts(btPersistentManifold** manifolds, int count,
                         const btContactSolverInfo& info) override;
};

} // namespace host::bullet
