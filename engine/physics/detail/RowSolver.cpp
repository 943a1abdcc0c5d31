/*
 * Solves one constraint row at a time against its two bodies and hands these functions to Bullet's
 * sequential impulse solver. The setup override lets the base prepare the rows, then replaces two
 * of the solver's function pointers. During the iterations Resolve reads the velocity changes both
 * bodies have gathered, works out an impulse, clamps it and adds its effect back to both. Rows
 * influence one another through those shared velocity changes, and each row remembers its own
 * total impulse.
 */
#include "engine/physics/detail/RowSolver.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {

namespace {

#if defined(__SSE2__)

// Bullet keeps a vector in four floats, the fourth zero or unused; not always 16-aligned.
inline __m128 Load(const btVector3& v) {
    return _mm_loadu_ps(&v.m_floats[0]);
}

// Leaves the fourth lane out of the sum, since nothing guarantees what it holds.
inline btScalar Sum3(__m128 v) {
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(v, y), z));
}

// How fast the row's two ends close now, from the velocity changes gathered so far.
inline btScalar Closing(const btSolverBody& a, const btSolverBody& b, const btSolverConstraint& c) {
    const __m128 sa =
        _mm_add_ps(_mm_mul_ps(Load(c.m_contactNormal1), Load(a.m_deltaLinearVelocity)),
                   _mm_mul_ps(Load(c.m_relpos1CrossNormal), Load(a.m_deltaAngularVelocity)));
    const __m128 sb =
        _mm_add_ps(_mm_mul_ps(Load(c.m_contactNormal2), Load(b.m_deltaLinearVelocity)),
                   _mm_mul_ps(Load(c.m_relpos2CrossNormal), Load(b.m_deltaAngularVelocity)));
    return Sum3(_mm_add_ps(sa, sb));
}

// The body's frozen axes are already in its inverse mass and the row's angular parts.
inline void Apply(btSolverBody& body, const btVector3& normal, const btVector3& angular,
                  btScalar impulse) {
    if (!body.m_originalBody)
        return;  // the fixed body
    const __m128 j = _mm_set1_ps(impulse);
    const __m128 linear = _mm_mul_ps(_mm_mul_ps(Load(normal), Load(body.m_invMass)), j);
    _mm_storeu_ps(&body.m_deltaLinearVelocity.m_floats[0],
                  _mm_add_ps(Load(body.m_deltaLinearVelocity), linear));
    _mm_storeu_ps(&body.m_deltaAngularVelocity.m_floats[0],
                  _mm_add_ps(Load(body.m_deltaAngularVelocity), _mm_mul_ps(Load(angular), j)));
}

// The flag is fixed at compile time, so the lower-limit version carries no upper test at all and
// ignores the row's upper limit.
template <bool kUpperLimit>
btScalar Resolve(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    // The right-hand side is already an impulse; the closing speed becomes one through
    // m_jacDiagABInv before it is subtracted.
    btScalar delta =
        c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm - Closing(a, b, c) * c.m_jacDiagABInv;
    const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
    // The limits bind the row's total, not this step's change, so a later pass can take back what
    // an earlier one gave. With a lower limit of 0, 3 applied so far and a delta of -5, the sum is
    // -2: delta becomes -3 and the total 0.
    if (sum < c.m_lowerLimit) {
        // Must be worked out before the next line overwrites the old total.
        delta = c.m_lowerLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_lowerLimit;
    } else if (kUpperLimit && sum > c.m_upperLimit) {
        delta = c.m_upperLimit - c.m_appliedImpulse;
        c.m_appliedImpulse = c.m_upperLimit;
    } else {
        c.m_appliedImpulse = sum;
    }
    Apply(a, c.m_contactNormal1, c.m_angularComponentA, delta);
    Apply(b, c.m_contactNormal2, c.m_angularComponentB, delta);
    // Turns the clamped impulse back into a velocity, the measure the solver uses for its
    // remaining error.
    return delta * (1.0f / c.m_jacDiagABInv);
}

btScalar ResolveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    return Resolve<true>(a, b, c);
}

btScalar ResolveRowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
    return Resolve<false>(a, b, c);
}

#endif

}  // namespace

btScalar RowSolver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                                 btPersistentManifold** manifolds, int numManifolds,
                                                 btTypedConstraint** constraints,
                                                 int numConstraints,
                                                 const btContactSolverInfo& info,
                                                 btIDebugDraw* debugDrawer) {
    // The base picks its row functions here whenever the solver mode changes.
    const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
        bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
#if defined(__SSE2__)
    // Set after the base call on every setup, because an earlier assignment could be overwritten
    // by the base's own choice.
    m_resolveSingleConstraintRowGeneric = ResolveRow;
    m_resolveSingleConstraintRowLowerLimit = ResolveRowLowerLimit;
#endif
    return r;
}

}  // namespace engine::detail
