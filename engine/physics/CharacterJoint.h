#pragma once
// A ball-and-socket joint with cone limits between the RigidBody on this object and
// `connectedBody`, pivoting at this object's origin. It exists in the world while both
// bodies do; its rest pose is the pose at that moment.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

class RigidBody;

namespace detail {
struct JointState;
}

class CharacterJoint : public Component {
public:
    CharacterJoint();
    ~CharacterJoint() override;

    RigidBody* connectedBody = nullptr;
    /// Twist axis in world space at the moment the joint forms; zero: from the pivot
    /// away from the connected body.
    glm::vec3 twistAxis{0.0f};
    float swingLimitDegrees = 45.0f;
    float twistLimitDegrees = 20.0f;

    void OnEnable() override;
    void OnDisable() override;

    /// The joint holds its bodies together in the world now.
    bool isFormed() const;

    /// Enabled and active as the world sees it.
    bool isLive() const { return live_; }
    /// The world's record of this joint, owned by the world; opaque outside engine/physics.
    detail::JointState* worldState() const { return state_; }
    void SetWorldState(detail::JointState* state) { state_ = state; }

private:
    detail::JointState* state_ = nullptr;
    bool live_ = false;
};

}  // namespace engine
