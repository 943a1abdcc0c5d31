#pragma once
// Bullet-side state of the physics components. Only engine/physics sources include this.
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class RigidBody;
class CharacterJoint;
class Transform;
}  // namespace engine

namespace engine::detail {

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

/// World position, rotation and scale of a transform in one walk up the parents.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};
Pose WorldPose(const Transform& t);

/// A transform's pose as of a version of its world matrix: the same version, the same local
/// poses all the way up, so the same pose.
struct KeptPose {
    uint64_t worldVersion = 0;  // 0: none kept
    Pose pose;
};
/// WorldPose(t), walked again only when t's world version has moved since `kept`.
const Pose& WorldPose(const Transform& t, KeptPose& kept);

constexpr size_t kNone = static_cast<size_t>(-1);

/// Whether a contact test found the shapes overlapping (touching does not count).
struct OverlapResult : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        overlapping = overlapping || cp.getDistance() < 0.0f;
        return 0;
    }
    bool overlapping = false;
};

struct ShapeKey {
    ShapeKind kind = ShapeKind::Box;
    glm::vec4 dims{0.0f};
    glm::vec3 scale{0.0f};
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderState {
    Collider* owner = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btCollisionShape> shape;
    ShapeKey key;
    glm::vec3 center{0.0f};                     // the collider's centre when last synced
    std::unique_ptr<btCollisionObject> object;  // static collider or mover
    RigidBody* body = nullptr;                  // the body that carries this shape instead
    size_t inWorldIndex = kNone;                // in WorldState::staticObjects
    size_t triggerIndex = kNone;                // in WorldState::triggers
    glm::vec3 syncedPosition{0.0f};
    glm::quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int syncedLayer = -1;
    bool syncedTrigger = false;
    KeptPose pose;  // of the owner's transform, for the syncs
    // The owner's world version the synced pose was last found equal to: every writer of
    // the synced pose writes the transform's own, so while the version stays it still is.
    uint64_t syncedAt = 0;
};

struct JointState;

struct BodyState {
    RigidBody* owner = nullptr;
    std::unique_ptr<btRigidBody> body;
    btEmptyShape emptyShape;
    Collider* collider = nullptr;
    size_t inWorldIndex = kNone;  // in WorldState::bodies
    bool dynamic = false;         // in the world and simulated
    glm::vec3 writtenPosition{0.0f};
    glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int depth = 0;
    int syncedLayer = -1;
    KeptPose pose;  // of the owner's transform, for the syncs
    std::vector<JointState*> joints;
    BodyState* group = this;   // one body of the set its joints hold together
    float sweepRadius = 0.0f;  // bounds the shape in any orientation
    bool pushed = false;       // a force, a velocity or a pose since the last step
    size_t planIndex = kNone;  // the step plan's entry for the set it leads
};

struct JointState {
    CharacterJoint* owner = nullptr;
    std::unique_ptr<btConeTwistConstraint> constraint;
    RigidBody* a = nullptr;  // connected body
    RigidBody* b = nullptr;  // the joint's own body
};

}  // namespace engine::detail
