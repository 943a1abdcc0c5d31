#pragma once
// Base of the collision shapes. A collider on an object without a RigidBody is static
// geometry that follows its transform; with a RigidBody on the same object it is that
// body's shape. Disabled or inactive colliders are out of the world: nothing meets them.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {

class RigidBody;

namespace detail {
struct ColliderState;
}

enum class ShapeKind { Box, Sphere, Capsule };

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    /// A trigger meets nothing but reports the colliders inside it, after each fixed step:
    /// OnTriggerEnter on the step a collider comes in, OnTriggerStay on every later step it
    /// stays, to the components of both objects (disabled components included, as the
    /// phone engine does). Two static colliders never report to each other.
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, in local units.
    glm::vec3 center{0.0f};

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Enabled and active as the world sees it (false from OnDisable on).
    bool isLive() const { return live_; }
    /// The RigidBody on the same object that carries this shape, if any.
    RigidBody* attachedRigidbody() const;
    virtual ShapeKind kind() const = 0;
    /// Box: size; sphere: (radius); capsule: (radius, height, axis 0/1/2). Local units.
    virtual glm::vec4 dimensions() const = 0;
    virtual bool isMover() const { return false; }

    /// The world's record of this collider, owned by the world; opaque outside engine/physics.
    detail::ColliderState* worldState() const { return state_; }
    void SetWorldState(detail::ColliderState* state) { state_ = state; }

private:
    detail::ColliderState* state_ = nullptr;
    bool live_ = false;
};

}  // namespace engine
