#pragma once
// A camera shot the brain may take over the main camera with. It is live while its object is
// active and it is enabled; among live shots the highest priority wins (the latest one
// made live on a tie).
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace engine {

class CameraTargetGroup;
class Transform;

struct CameraState {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
};

class VirtualCamera : public Component {
public:
    int Priority = 10;
    float fieldOfView = 60.0f;
    /// What the shot follows: a target group (its bounding sphere) or a transform. With
    /// neither, the shot stays at its own transform's pose.
    CameraTargetGroup* followGroup = nullptr;
    Transform* Follow = nullptr;
    /// Where the shot looks; null looks at the followed point.
    Transform* LookAt = nullptr;
    /// Camera position relative to the followed point, in world axes.
    glm::vec3 followOffset{0.0f, 6.0f, -8.0f};
    /// When following a group: move back along the offset until the group's sphere fits
    /// the view with this margin (1 = touching the frame edges).
    bool frameGroup = true;
    float framingMargin = 1.3f;
    /// Seconds for the follow to cover most of a jump (0 = rigid).
    float damping = 0.3f;

    ~VirtualCamera() override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    bool isLive() const { return isActiveAndEnabled(); }
    /// The pose this shot wants now (after UpdateState).
    const CameraState& State() const { return state_; }
    /// Moves the shot one step of `dt` seconds towards its target.
    void UpdateState(float dt);
    uint64_t activationStamp() const { return activationStamp_; }

private:
    CameraState Desired() const;
    CameraState state_;
    bool hasState_ = false;
    uint64_t activationStamp_ = 0;
};

}  // namespace engine
