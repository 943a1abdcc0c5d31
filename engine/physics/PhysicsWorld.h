#pragma once
// The one physics world (Bullet underneath, never visible here). It registers itself with
// the frame loop on first use and steps at Time::fixedDeltaTime: the bodies move, then
// trigger volumes report. Sphere casts and mover sweeps see the transforms as of the start
// of the frame and every move since; called outside a frame (tests, tools) they see the
// transforms as they are.
#include "engine/core/Engine.h"
#include "engine/physics/LayerMask.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

class Collider;
class CharacterMover;
class CharacterJoint;
class RigidBody;

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    /// How far the sphere's centre travelled to the hit.
    float distance = 0.0f;
};

namespace detail {
struct WorldState;
struct BodyState;
struct JointState;
struct Pose;
}  // namespace detail

class PhysicsWorld : public System {
public:
    static PhysicsWorld& Get();

    glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g);

    /// The layer collision matrix: pairs of layers that pass through each other.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    /// The layers that `layer` collides with.
    LayerMask CollisionMask(int layer) const;

    /// The first collider met by a sphere of `radius` moving from `origin` along
    /// `direction` up to `maxDistance`, on a layer of `layerMask`. Colliders already
    /// overlapping the sphere at `origin` are not reported; a zero direction meets nothing.
    std::optional<RaycastHit> SphereCast(const glm::vec3& origin, float radius,
                                         const glm::vec3& direction, float maxDistance,
                                         LayerMask layerMask = LayerMask::Everything(),
                                         bool hitTriggers = true);

    /// Pushes every moved transform and changed collider to the world now.
    void SyncTransforms();
    /// SyncTransforms, unless a frame is running (its Input step already did).
    void SyncIfOutsideFrame();

    /// Collision objects in the broadphase (bodies, colliders, movers), for tests and benches.
    int objectCount() const;

    // Membership: the physics components report their changes here.
    void ColliderChanged(Collider& c);
    void ColliderGone(Collider& c);
    void BodyChanged(RigidBody& b);
    void BodyGone(RigidBody& b);
    void ApplyBodySettings(RigidBody& b);
    void JointChanged(CharacterJoint& j);
    void JointGone(CharacterJoint& j);

    /// The Bullet side, opaque outside engine/physics.
    detail::WorldState& state() { return *w_; }

    void Input() override;
    void FixedStep(float dt) override;
    void ObjectDestroyed(SceneObject& obj) override;
    void Reset() override;

private:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void AttachCollider(RigidBody& rb, detail::BodyState& b);
    void DetachCollider(detail::BodyState& b);
    glm::vec3 ApplyShape(RigidBody& rb, detail::BodyState& b, const detail::Pose& pose);
    void ApplyMassAndFlags(RigidBody& rb, detail::BodyState& b, const detail::Pose& pose,
                           const glm::vec3& center);
    void RemoveBodyFromWorld(detail::BodyState* b);
    void BreakJoint(detail::JointState* j);
    void DropPairs(const Collider& c);
    void ResolveJoints();
    /// Sub-steps for this step, and each body's sweeps on or off.
    int PlanStep(float dt);
    void ProjectJoints();
    void WriteBack();
    void RunTriggers();

    std::unique_ptr<detail::WorldState> w_;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::array<uint32_t, kLayerCount> matrix_{};
};

}  // namespace engine
