#pragma once
// Contacts of a sphere or capsule with a box. Bullet meets these pairs with its general
// convex test (GJK), over a microsecond a pair; a ragdoll's parts lying on the ground box
// paid that every sub-step. While the round shape is over one face of the box, inside the
// face's outline by more than it could sink, that face's plane is all it can meet, and the
// plane test is exact and a few times cheaper. Anywhere else (over an edge or a corner,
// sunk deep) the general test answers as before.
#include <btBulletCollisionCommon.h>

namespace engine::detail {

class FaceContactCreateFunc : public btCollisionAlgorithmCreateFunc {
public:
    /// `general` meets a round shape and a box, `plane` a round shape and a plane (the
    /// configuration's own, round shape first); both outlive this.
    FaceContactCreateFunc(btCollisionAlgorithmCreateFunc* general,
                          btCollisionAlgorithmCreateFunc* plane, bool boxFirst);
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;

private:
    btCollisionAlgorithmCreateFunc* general_;
    btCollisionAlgorithmCreateFunc* plane_;
    bool boxFirst_;
};

/// The box face a round shape in `roundToBox` (its pose in the box's frame) can only meet,
/// as an axis 0-2 and a side +1/-1; axis -1 when it could meet more of the box. `apart`
/// when its bounds in the box's frame stay further than `reach` off the box.
struct BoxFace {
    int axis = -1;
    float side = 1.0f;
    bool apart = false;
};
BoxFace FaceUnder(const btConvexShape& round, const btTransform& roundToBox,
                  const btVector3& halfExtents, btScalar reach);

}  // namespace engine::detail
