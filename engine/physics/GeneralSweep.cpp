/*
 * Answers sweep and overlap queries with Bullet's own convex tests, building throwaway shapes for
 * each call. MakeShape turns a CastShape into a Bullet shape plus its placement, and both queries
 * wrap these in collision objects that belong to no world. The objects only borrow their shapes,
 * so the shapes must outlive the query. The sweep reports the nearest hit as a distance along d,
 * the overlap test a plain yes or no.
 */
#include "engine/physics/GeneralSweep.h"

#include "engine/physics/detail/PhysicsState.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <memory>

namespace engine {

using detail::ToBt;
using detail::ToGlm;

namespace {

struct FirstHit : btCollisionWorld::ClosestConvexResultCallback {
    using ClosestConvexResultCallback::ClosestConvexResultCallback;
};

// The library's shape for a cast shape, and where it stands.
std::unique_ptr<btCollisionShape> MakeShape(const CastShape& s, btTransform& place) {
    std::unique_ptr<btCollisionShape> shape;
    place = btTransform::getIdentity();
    place.setOrigin(ToBt(s.center));
    switch (s.kind) {
        case CastShape::Kind::Sphere:
            shape = std::make_unique<btSphereShape>(s.radius);
            break;
        case CastShape::Kind::Capsule: {
            // Bullet's capsule height runs between the cap centres, so halfHeight here leaves the
            // caps out.
            shape = std::make_unique<btCapsuleShape>(s.radius, 2.0f * s.halfHeight);
            // Turn the capsule's own axis (y) onto the shape's.
            place.setRotation(btQuaternion(btVector3(0, 1, 0).cross(ToBt(s.axis)).normalized(),
                                           std::acos(std::clamp(s.axis.y, -1.0f, 1.0f))));
            // Near the vertical the cross product above shrinks to nothing and gives no turning
            // axis. No turn is needed, even for an axis pointing down, since a capsule is the same
            // both ways up.
            if (std::abs(s.axis.y) > 1.0f - 1e-6f)
                place.setRotation(btQuaternion::getIdentity());
            break;
        }
        case CastShape::Kind::Box: {
            auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
            box->setMargin(s.margin);
            shape = std::move(box);
            btMatrix3x3 basis;
            // Bullet fills a matrix by rows, while s.basis[i] is the i-th column.
            for (int r = 0; r < 3; ++r)
                basis[r] = btVector3(s.basis[0][r], s.basis[1][r], s.basis[2][r]);
            place.setBasis(basis);
            break;
        }
    }
    return shape;
}

}  // namespace

CapsuleSweep GeneralSweepUprightCapsule(const glm::vec3& o, const glm::vec3& d, float radius,
                                        float halfHeight, float maxT, const CastShape& s) {
    // Written as a negation so that a NaN length also ends here.
    if (!(maxT > 0.0f))
        return {};
    btTransform place;
    const std::unique_ptr<btCollisionShape> shape = MakeShape(s, place);
    btCollisionObject object;
    object.setCollisionShape(shape.get());
    object.setWorldTransform(place);
    btCapsuleShape own(radius, 2.0f * halfHeight);
    const btTransform from(btQuaternion::getIdentity(), ToBt(o));
    const btTransform to(btQuaternion::getIdentity(), ToBt(o + d * maxT));
    FirstHit hit(from.getOrigin(), to.getOrigin());
    btCollisionWorld::objectQuerySingle(&own, from, to, &object, shape.get(), place, hit, 0.0f);
    if (!hit.hasHit())
        return {};
    const glm::vec3 n = ToGlm(hit.m_hitNormalWorld);
    // The hit fraction covers the whole path, so with maxT 4 a fraction of 0.25 gives 1. If the
    // library returns no usable normal, the one facing back along the motion stands in.
    return {CapsuleSweep::Result::Hit,
            {hit.m_closestHitFraction * maxT, ToGlm(hit.m_hitPointWorld),
             glm::length(n) > 1e-6f ? glm::normalize(n) : -d}};
}

bool GeneralShapesOverlap(const CastShape& a, const CastShape& b) {
    // One set serves every call, so calls must not run at the same time. The declaration order
    // matters: the world and dispatcher use what stands above them and are destroyed first.
    static btDefaultCollisionConfiguration config;
    static btCollisionDispatcher dispatcher(&config);
    static btDbvtBroadphase broadphase;
    static btCollisionWorld world(&dispatcher, &broadphase, &config);
    btTransform placeA, placeB;
    const std::unique_ptr<btCollisionShape> shapeA = MakeShape(a, placeA);
    const std::unique_ptr<btCollisionShape> shapeB = MakeShape(b, placeB);
    btCollisionObject objectA, objectB;
    objectA.setCollisionShape(shapeA.get());
    objectA.setWorldTransform(placeA);
    objectB.setCollisionShape(shapeB.get());
    objectB.setWorldTransform(placeB);
    detail::OverlapResult result;
    world.contactPairTest(&objectA, &objectB, result);
    return result.overlapping;
}

}  // namespace engine
