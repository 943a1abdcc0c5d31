/*
 * Passes a collider's life events on to the physics world. live_ is set before the call because
 * ColliderChanged reads isLive(), and both OnDestroy and the destructor report ColliderGone, which
 * returns at once when the record is already freed.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsState.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
    PhysicsWorld::Get().ColliderGone(*this);
}

void Collider::OnEnable() {
    live_ = true;
    PhysicsWorld::Get().ColliderChanged(*this);
}

void Collider::OnDisable() {
    live_ = false;
    PhysicsWorld::Get().ColliderChanged(*this);
}

void Collider::OnDestroy() {
    live_ = false;
    PhysicsWorld::Get().ColliderGone(*this);
}

RigidBody* Collider::attachedRigidbody() const {
    return state_ ? state_->body : nullptr;
}

}  // namespace engine
