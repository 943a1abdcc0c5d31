#pragma once
// Bullet's sequential impulse solver with its inner step, one constraint row against two
// bodies, done four lanes at a time. The system's Bullet is built without SSE on Linux, so
// it ran the scalar reference for every row: ~40 joint and contact rows, ten times per
// sub-step, were a tenth of a level's instructions. Same sums (the dot products add in
// another order) and the same clamping. Without SSE2 (the browser build) Bullet's own rows.
#include <btBulletDynamicsCommon.h>

namespace engine::detail {

class RowSolver : public btSequentialImpulseConstraintSolver {
protected:
    btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                          btPersistentManifold** manifolds, int numManifolds,
                                          btTypedConstraint** constraints, int numConstraints,
                                          const btContactSolverInfo& info,
                                          btIDebugDraw* debugDrawer) override;
};

}  // namespace engine::detail
