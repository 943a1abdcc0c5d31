/*
 * Collides a convex shape with a box by treating the face under it as an infinite plane, and
 * leaves edges, corners and deep overlaps to a general algorithm. The create function makes one
 * algorithm per pair, and each processCollision call asks FaceUnder which case holds. The test not
 * chosen has its contacts cleared before the other runs, so the solver does not get two answers
 * for one pair. Both inner tests are made when first needed and then kept until the pair's
 * algorithm is destroyed.
 */
#include "engine/physics/detail/FaceContact.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <new>
#include <optional>

namespace engine::detail {

// Works from the shape's bounds in the box's own frame and gives apart, a face, or the default
// result that means the general test. With half extents (5, 0.5, 5), a sphere of radius 0.5 at (0,
// 0.9, 0) spans y 0.4 to 1.4. It overhangs the outlines of the x and z faces, but clears that of
// the y face by 4.5 and has sunk only 0.1, so the answer is axis 1, side +1.
BoxFace FaceUnder(const btConvexShape& round, const btTransform& roundToBox,
                  const btVector3& halfExtents, btScalar reach) {
    btVector3 lo, hi;
    round.getAabb(roundToBox, lo, hi);
    for (int a = 0; a < 3; ++a)
        if (lo[a] > halfExtents[a] + reach || hi[a] < -halfExtents[a] - reach)
            return {.apart = true};
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        // How far the shape's outline keeps inside the face's: if it sank less than that,
        // pushing it out through this face is the shortest way out.
        const btScalar clearance = std::min({halfExtents[b] - hi[b], lo[b] + halfExtents[b],
                                             halfExtents[c] - hi[c], lo[c] + halfExtents[c]});
        // Over the rim of the face the nearest point may be on an edge, where a plane would reach
        // out past the box.
        if (!(clearance > 0))
            continue;
        const float side = lo[a] + hi[a] >= 0 ? 1.0f : -1.0f;
        const btScalar nearEnd = side > 0 ? lo[a] : -hi[a];  // from the box's middle
        // The shape must not reach past the box's middle. The depth is negative while it still
        // hovers within reach, which passes too, so contacts can form before touching.
        if (nearEnd > 0 && halfExtents[a] - nearEnd < clearance)
            return {a, side};
    }
    return {};
}

namespace {

class FaceContactAlgorithm : public btCollisionAlgorithm {
public:
    FaceContactAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                         btCollisionAlgorithmCreateFunc* general,
                         btCollisionAlgorithmCreateFunc* plane, bool boxFirst)
        : btCollisionAlgorithm(ci), generalFunc_(general), planeFunc_(plane), boxFirst_(boxFirst) {}

    ~FaceContactAlgorithm() override {
        for (btCollisionAlgorithm* a : {general_, face_}) {
            if (!a)
                continue;
            // Destroyed by hand because the dispatcher only takes back the memory.
            a->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(a);
        }
    }

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override {
        const btCollisionObjectWrapper* round = boxFirst_ ? body1 : body0;
        const btCollisionObjectWrapper* box = boxFirst_ ? body0 : body1;
        // Margin included, so the plane lies on the box's outer surface.
        const btVector3 half =
            static_cast<const btBoxShape*>(box->getCollisionShape())->getHalfExtentsWithMargin();
        const btConvexShape& shape = *static_cast<const btConvexShape*>(round->getCollisionShape());
        // Contacts are kept out to the breaking distance; further apart, none is left.
        const btScalar reach =
            std::min(
                shape.getContactBreakingThreshold(gContactBreakingThreshold),
                box->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold)) +
            result->m_closestPointDistanceThreshold;
        const BoxFace face = FaceUnder(
            shape, box->getWorldTransform().inverseTimes(round->getWorldTransform()), half, reach);
        if (face.apart) {
            // Like a pair whose bounds part in the broadphase: nothing to meet, nothing kept.
            Forget(general_);
            Forget(face_);
            return;
        }
        btCollisionAlgorithmConstructionInfo ci(m_dispatcher, 1);
        ci.m_manifold = nullptr;  // each test keeps its own
        if (face.axis < 0) {
            Forget(face_);
            if (!general_)
                general_ = generalFunc_->CreateCollisionAlgorithm(ci, body0, body1);
            general_->processCollision(body0, body1, info, result);
            return;
        }
        Forget(general_);
        // Rebuilt only when the face changes. For side -1 on x with half extent 2, the normal is
        // (-1, 0, 0) and the constant 2, which is the plane x = -2.
        if (face.axis != faceAxis_ || face.side != faceSide_) {
            btVector3 normal(0, 0, 0);
            normal[face.axis] = face.side;
            plane_.emplace(normal, half[face.axis]);
            faceAxis_ = face.axis;
            faceSide_ = face.side;
        }
        // The box's own object and pose, seen as the face's plane.
        const btCollisionObjectWrapper planeWrap(box, &*plane_, box->getCollisionObject(),
                                                 box->getWorldTransform(), -1, -1);
        // The round shape goes first here whatever the pair's order, so planeFunc_ must be one
        // that expects the convex shape before the plane.
        if (!face_)
            face_ = planeFunc_->CreateCollisionAlgorithm(ci, round, &planeWrap);
        face_->processCollision(round, &planeWrap, info, result);
    }

    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo& info,
                                   btManifoldResult* result) override {
        // 1 means no hit within the step, the answer while no general test has been made.
        return general_ ? general_->calculateTimeOfImpact(body0, body1, info, result) : 1.0f;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        for (btCollisionAlgorithm* a : {general_, face_})
            if (a)
                a->getAllContactManifolds(manifolds);
    }

private:
    // The test not answering now leaves no contacts behind for the solver.
    static void Forget(btCollisionAlgorithm* a) {
        // Null until that test is first needed.
        if (!a)
            return;
        btManifoldArray manifolds;
        a->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
            if (manifolds[i]->getNumContacts() > 0)
                manifolds[i]->clearManifold();
    }

    btCollisionAlgorithmCreateFunc* generalFunc_;
    btCollisionAlgorithmCreateFunc* planeFunc_;
    btCollisionAlgorithm* general_ = nullptr;
    btCollisionAlgorithm* face_ = nullptr;
    // Held as a member because planeWrap points to it during the test.
    std::optional<btStaticPlaneShape> plane_;
    // Matches no real axis, so the first face found builds the plane.
    int faceAxis_ = -1;
    float faceSide_ = 0.0f;
    bool boxFirst_;
};

}  // namespace

// Both create functions are borrowed and called later, on first need, so they must outlive every
// algorithm made here.
FaceContactCreateFunc::FaceContactCreateFunc(btCollisionAlgorithmCreateFunc* general,
                                             btCollisionAlgorithmCreateFunc* plane, bool boxFirst)
    : general_(general), plane_(plane), boxFirst_(boxFirst) {}

// The wrappers go unused because the case is chosen anew from the poses at each processCollision.
btCollisionAlgorithm* FaceContactCreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper*,
    const btCollisionObjectWrapper*) {
    // Bigger than the pools' slots: from the heap, which the dispatcher frees it back to.
    void* mem = btAlignedAlloc(sizeof(FaceContactAlgorithm), 16);
    return new (mem) FaceContactAlgorithm(ci, general_, plane_, boxFirst_);
}

}  // namespace engine::detail
