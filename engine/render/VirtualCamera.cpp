/*
 * Works out where a camera shot should be and eases it there. Awake enters the shot in the shared
 * CameraSystem list, and destruction takes it out. Desired computes the target pose without
 * changing anything; UpdateState moves state_ towards it and, for a following shot, writes the
 * result to the transform.
 */
#include "engine/render/VirtualCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/detail/CameraSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Repeats OnDestroy's removal so the list can't keep a dangling pointer; dropping an absent shot
// does nothing.
VirtualCamera::~VirtualCamera() {
    detail::CameraSystem::Drop(detail::CameraSystem::Get().cameras, this);
}

void VirtualCamera::Awake() {
    auto& sys = detail::CameraSystem::Get();
    sys.Join();
    if (std::find(sys.cameras.begin(), sys.cameras.end(), this) == sys.cameras.end())
        sys.cameras.push_back(this);
}

void VirtualCamera::OnEnable() {
    // A shot made live cuts straight to its framing and wins ties of priority.
    activationStamp_ = ++detail::CameraSystem::Get().activationCounter;
    // Makes the next UpdateState copy the target instead of easing from an old pose.
    hasState_ = false;
}

void VirtualCamera::OnDestroy() {
    detail::CameraSystem::Drop(detail::CameraSystem::Get().cameras, this);
}

CameraState VirtualCamera::Desired() const {
    CameraState s;
    s.fieldOfView = fieldOfView;
    bool follows = false;
    glm::vec3 point{0.0f};
    float radius = 0.0f;
    // An empty group falls back to Follow.
    if (followGroup && !followGroup->IsEmpty()) {
        const BoundingSphere sphere = followGroup->Sphere();
        point = sphere.center;
        radius = sphere.radius;
        follows = true;
    } else if (Follow) {
        point = Follow->position();
        follows = true;
    }
    if (!follows) {
        s.position = transform().position();
        s.rotation = transform().rotation();
        if (LookAt) {
            const glm::vec3 d = LookAt->position() - s.position;
            // Points that coincide give no direction to look in.
            if (glm::dot(d, d) > 1e-8f)
                s.rotation = LookRotation(d);
        }
        return s;
    }
    glm::vec3 offset = followOffset;
    const float len = glm::length(offset);
    if (followGroup && frameGroup && radius > 0.0f && len > 1e-4f) {
        // Fit the sphere in the narrower of the two view angles.
        const float halfV = glm::radians(fieldOfView) * 0.5f;
        const float halfH = std::atan(std::tan(halfV) * Screen::aspect());
        const float half = std::max(std::min(halfV, halfH), 0.05f);
        // A view edge touches the sphere at radius / sin(half angle). Radius 4, margin 1.3 and 30
        // degrees give 10.4.
        const float fit = radius * framingMargin / std::sin(half);
        // The offset can grow but not shrink, so a small group doesn't pull the camera in.
        offset *= std::max(len, fit) / len;
    }
    s.position = point + offset;
    const glm::vec3 look = (LookAt ? LookAt->position() : point) - s.position;
    s.rotation = glm::dot(look, look) > 1e-8f ? LookRotation(look) : transform().rotation();
    return s;
}

void VirtualCamera::UpdateState(float dt) {
    const CameraState want = Desired();
    if (!hasState_ || damping <= 0.0f) {
        state_ = want;
        hasState_ = true;
    } else {
        // The exponential makes easing independent of frame rate. With damping 0.3, a step of 0.3
        // seconds covers 98% of the way.
        const float k = 1.0f - std::exp(-4.0f * std::max(dt, 0.0f) / damping);
        state_.position = glm::mix(state_.position, want.position, k);
        state_.fieldOfView = want.fieldOfView;
        // Aims from the eased position, so the target stays centred while the camera lags behind.
        const glm::vec3 look = (LookAt ? LookAt->position()
                                       : (followGroup && !followGroup->IsEmpty()
                                              ? followGroup->Position()
                                              : (Follow ? Follow->position() : want.position))) -
                               state_.position;
        state_.rotation = glm::dot(look, look) > 1e-8f ? LookRotation(look) : want.rotation;
    }
    // A shot that follows nothing takes its position from this transform, so it is left alone.
    if (followGroup || Follow) {
        transform().SetPosition(state_.position);
        transform().SetRotation(state_.rotation);
    }
}

}  // namespace engine
