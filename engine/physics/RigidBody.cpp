/*
 * Keeps a body's settings on the component and hands changes to the physics world, which owns the
 * simulated body and lends a record of it through state_. Velocities and forces skip the component
 * and act on the Bullet body itself, so without a dynamic record they are dropped, not saved for
 * later.
 */
#include "engine/physics/RigidBody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsState.h"

#include <algorithm>
#include <cmath>

namespace engine {

using detail::ToBt;
using detail::ToGlm;

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    PhysicsWorld::Get().BodyGone(*this);
}

void RigidBody::OnEnable() {
    live_ = true;
    PhysicsWorld::Get().BodyChanged(*this);
}

void RigidBody::OnDisable() {
    // Set before the call, so the world finds isLive() already false when it looks at the body.
    live_ = false;
    PhysicsWorld::Get().BodyChanged(*this);
}

void RigidBody::OnDestroy() {
    live_ = false;
    PhysicsWorld::Get().BodyGone(*this);
}

void RigidBody::SetMass(float kilograms) {
    // Zero or -5 becomes 0.0001, because Bullet reads a zero mass as a static body.
    mass_ = std::max(kilograms, 1e-4f);
    PhysicsWorld::Get().ApplyBodySettings(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic_)
        return;
    isKinematic_ = kinematic;
    if (state_)
        PhysicsWorld::Get().BodyChanged(*this);
}

void RigidBody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (state_) {
        PhysicsWorld::Get().ApplyBodySettings(*this);
        // A sleeping body is not integrated, so it would hang where it rests until something else
        // woke it.
        WakeUp();
    }
}

void RigidBody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    if (state_) {
        PhysicsWorld::Get().ApplyBodySettings(*this);
        WakeUp();
    }
}

glm::vec3 RigidBody::velocity() const {
    return state_ && state_->dynamic ? ToGlm(state_->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void RigidBody::SetVelocity(const glm::vec3& v) {
    if (!state_ || !state_->dynamic)
        return;
    // Bullet applies the factor to forces but not to a velocity set directly. With a factor of (1,
    // 0, 1), (3, 2, 0) goes in as (3, 0, 0).
    state_->body->setLinearVelocity(ToBt(v) * state_->body->getLinearFactor());
    WakeUp();
}

glm::vec3 RigidBody::angularVelocity() const {
    return state_ && state_->dynamic ? ToGlm(state_->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void RigidBody::SetAngularVelocity(const glm::vec3& w) {
    if (!state_ || !state_->dynamic)
        return;
    state_->body->setAngularVelocity(ToBt(w) * state_->body->getAngularFactor());
    WakeUp();
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    // One NaN or infinite component makes the sum non-finite, so a single test covers all three.
    if (!state_ || !state_->dynamic || !std::isfinite(force.x + force.y + force.z))
        return;
    btRigidBody& body = *state_->body;
    // Bullet clears accumulated forces after each step, so a force acts for one step.
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass again: 3 m/s² on 2 kg is applied as 6 N.
            body.applyCentralForce(ToBt(force * mass_));
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            body.applyCentralImpulse(ToBt(force * mass_));
            break;
    }
    WakeUp();
}

bool RigidBody::isInWorld() const {
    PhysicsWorld::Get().SyncIfOutsideFrame();
    return state_ && state_->inWorldIndex != detail::kNone;
}

bool RigidBody::IsSleeping() const {
    return state_ && state_->dynamic && !state_->body->isActive();
}

void RigidBody::WakeUp() {
    if (state_ && state_->dynamic) {
        state_->body->activate(true);
        state_->pushed = true;
    }
}

}  // namespace engine
