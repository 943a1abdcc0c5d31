#pragma once
// The world's Bullet side: the dynamics world, the lists of what is in it, and the small
// helpers every part of the physics sources shares. Only engine/physics sources include this.
#include "engine/physics/CastGeometry.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/detail/FaceContact.h"
#include "engine/physics/detail/PhysicsState.h"
#include "engine/physics/detail/RowSolver.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::detail {

// Contacts are only computed for pairs with a simulated body: movers sweep and triggers
// test on their own, so static-kinematic pairs would be work for nothing.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Bullet's world with a plain fixed step split into equal sub-steps. Forces added for the
// step act in every sub-step and are cleared at its end, so a one-step force still gives
// the impulse force x step.
class SteppedWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    template <class AfterSubStep>
    void StepFixed(btScalar dt, int subSteps, AfterSubStep after) {
        const btScalar h = dt / static_cast<btScalar>(subSteps);
        saveKinematicState(dt);
        applyGravity();
        for (int i = 0; i < subSteps; ++i) {
            internalSingleStepSimulation(h);
            after();
        }
        clearForces();
    }
};

// A launched ragdoll is a chain of light parts pulled by one very fast one; in single
// 20 ms steps its joints tear apart, and on the ground its parts tremble. A step is split
// while a body is pushed or could meet anything but its own jointed parts; a ragdoll
// flying free takes single steps and sweeps for nothing (its parts move together).
constexpr int kSubSteps = 2;

// When a dynamic body counts as still, and how long it must stay so to sleep. A ragdoll at
// rest on the ground keeps a part trembling against its joint limit at about one radian a
// second, just over Bullet's default, so it never slept and cost a full step every frame
// until the level closed. Half a second still is settled: a body tossed up is slower than
// that for a sixth of a second at the top.
constexpr float kSleepLinearSpeed = 0.8f;   // metres per second (Bullet's default)
constexpr float kSleepAngularSpeed = 2.0f;  // radians per second
constexpr float kSleepAfterSeconds = 0.5f;

struct TriggerPair {
    uint64_t trigger;
    uint64_t other;
    Collider* triggerCollider;
    Collider* otherCollider;
    bool operator<(const TriggerPair& o) const {
        return trigger != o.trigger ? trigger < o.trigger : other < o.other;
    }
};

// Bullet's default pools hold 4096 contact manifolds and as many pair algorithms, zeroed when
// the world is made (~2 ms of every start). A level has far fewer at once, and a full pool
// just takes the next one from the heap.
inline btDefaultCollisionConstructionInfo CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

struct WorldState {
    btDefaultCollisionConfiguration config{CollisionPools()};
    FaceContactCreateFunc roundOnBox{
        config.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE),
        config.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, STATIC_PLANE_PROXYTYPE),
        false};
    FaceContactCreateFunc boxUnderRound{
        config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE),
        config.getCollisionAlgorithmCreateFunc(SPHERE_SHAPE_PROXYTYPE, STATIC_PLANE_PROXYTYPE),
        true};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    RowSolver solver;
    SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<ColliderState*> staticObjects;  // colliders whose own object is in the world
    std::vector<BodyState*> bodies;             // bodies in the world
    std::vector<BodyState*> writeOrder;         // dynamic bodies, parents first
    std::vector<ColliderState*> triggers;       // trigger colliders in the world
    std::vector<JointState*> joints;
    std::unordered_map<uint64_t, Collider*> live;
    std::unordered_set<const RigidBody*> liveBodies;
    std::vector<TriggerPair> pairs;  // sorted
    uint64_t nextId = 1;
    int dynamicCount = 0;
    bool jointsDirty = false;
    bool writeOrderDirty = false;

    WorldState();
};

template <class T>
void AddIndexed(std::vector<T*>& list, T* item, size_t T::*index) {
    if (item->*index != kNone)
        return;
    item->*index = list.size();
    list.push_back(item);
}

template <class T>
void RemoveIndexed(std::vector<T*>& list, T* item, size_t T::*index) {
    const size_t i = item->*index;
    if (i == kNone)
        return;
    list[i] = list.back();
    list[i]->*index = i;
    list.pop_back();
    item->*index = kNone;
}

inline int GroupOf(int layer) {
    return static_cast<int>(LayerMask::Layer(layer).value);
}

inline Collider* ColliderOf(const btCollisionObject* obj) {
    return static_cast<Collider*>(obj->getUserPointer());
}

// A pose we keep: also true for a broken (non-finite) one, which must never reach Bullet.
inline bool SamePose(const glm::vec3& p, const glm::quat& q, const glm::vec3& p2,
                     const glm::quat& q2) {
    if (!std::isfinite(p.x + p.y + p.z + q.x + q.y + q.z + q.w))
        return true;
    return p == p2 && q == q2;
}

inline bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x + v.y + v.z);
}

inline ShapeKey KeyOf(ShapeKind kind, const glm::vec4& dims, const glm::vec3& scale) {
    return {kind, dims, scale};
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeKey& k);

/// Pose of a collider's shape: movers stay upright whatever their object's rotation.
btTransform ShapeTransform(const Pose& pose, const glm::vec3& center, bool upright);

/// The shape of a collision object as the cast geometry sees it; none for other shapes.
std::optional<CastShape> CastShapeOf(const btCollisionObject& obj);

/// Every collision object whose bounds meet the box, in the order the broadphase finds them.
void ObjectsInBox(WorldState& w, const glm::vec3& lo, const glm::vec3& hi,
                  std::vector<const btCollisionObject*>& out);

}  // namespace engine::detail
