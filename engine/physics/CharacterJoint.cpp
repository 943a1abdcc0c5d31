/*
 * Tells the physics world when a joint is enabled, disabled or destroyed, and reads the
 * world-owned record to see whether it is formed.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsState.h"

namespace engine {

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
    PhysicsWorld::Get().JointGone(*this);
}

void CharacterJoint::OnEnable() {
    live_ = true;
    PhysicsWorld::Get().JointChanged(*this);
}

void CharacterJoint::OnDisable() {
    live_ = false;
    PhysicsWorld::Get().JointChanged(*this);
}

bool CharacterJoint::isFormed() const {
    PhysicsWorld::Get().SyncIfOutsideFrame();
    // A joint with no record, or one whose record holds no constraint, is not formed.
    return state_ && state_->constraint;
}

}  // namespace engine
