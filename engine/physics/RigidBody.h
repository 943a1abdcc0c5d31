#pragma once
// A simulated body. Its shape is the collider on the same object (none: a point mass that
// meets nothing). Dynamic bodies are moved by the world and write their pose back to the
// transform; kinematic ones follow their transform. A kinematic body whose collider is
// disabled is out of the world entirely and costs nothing per step.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {

class Collider;

namespace detail {
struct BodyState;
}

enum class ForceMode {
    Force,           // newtons, spread over the next step
    Acceleration,    // like Force, mass ignored
    Impulse,         // newton-seconds, at once
    VelocityChange,  // like Impulse, mass ignored
};

enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) ==
           static_cast<uint32_t>(flag);
}

class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    float mass() const { return mass_; }
    /// Kilograms; values at or below zero are raised to a small positive mass.
    void SetMass(float kilograms);
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    RigidbodyConstraints constraints() const { return constraints_; }
    /// Freezes world axes of motion; RigidbodyConstraints::None removes them all.
    void SetConstraints(RigidbodyConstraints constraints);

    /// World units per second (zero while kinematic or out of the world).
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    /// Radians per second about the world axes.
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);
    /// Through the centre of mass; ignored while kinematic.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

    /// Taking part in the simulation now (dynamic, or kinematic with an enabled collider).
    bool isInWorld() const;
    bool IsSleeping() const;
    void WakeUp();

    /// Enabled and active as the world sees it (false from OnDisable on).
    bool isLive() const { return live_; }
    /// The world's record of this body, owned by the world; opaque outside engine/physics.
    detail::BodyState* worldState() const { return state_; }
    void SetWorldState(detail::BodyState* state) { state_ = state; }

private:
    float mass_ = 1.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    detail::BodyState* state_ = nullptr;
    bool live_ = false;
};

}  // namespace engine
