/*
 * Drives a camera from the virtual cameras: each Step updates the live shots, picks one, blends
 * towards it and writes the result to the transform and the Camera beside it. CameraSystem holds
 * the shared lists of shots, brains and shake impulses. A brain joins its list in Awake and leaves
 * in OnDestroy or, at the latest, in its destructor.
 */
#include "engine/render/CameraBrain.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/detail/CameraSystem.h"

#include <algorithm>

namespace engine {

CameraBrain::~CameraBrain() {
    detail::CameraSystem::Drop(detail::CameraSystem::Get().brains, this);
}

void CameraBrain::Awake() {
    auto& sys = detail::CameraSystem::Get();
    sys.Join();
    if (std::find(sys.brains.begin(), sys.brains.end(), this) == sys.brains.end())
        sys.brains.push_back(this);
}

void CameraBrain::OnDestroy() {
    detail::CameraSystem::Drop(detail::CameraSystem::Get().brains, this);
}

// The highest Priority wins, and among equals the larger activation stamp: with priorities 10, 20,
// 20 and stamps 9, 3, 5 the third is chosen. Null when no shot is live.
VirtualCamera* CameraBrain::PickLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : detail::CameraSystem::Get().cameras) {
        if (!v->isLive())
            continue;
        if (!best || v->Priority > best->Priority ||
            (v->Priority == best->Priority && v->activationStamp() > best->activationStamp()))
            best = v;
    }
    return best;
}

// Impulses go into the shared system, so every brain that steps shows the shake. Durations under
// 0.01 s are raised to that.
void CameraBrain::AddImpulse(const glm::vec3& velocity, float durationSeconds,
                             float frequencyGain) {
    auto& sys = detail::CameraSystem::Get();
    sys.Join();
    sys.impulses.push_back({velocity, std::max(durationSeconds, 0.01f), frequencyGain, 0.0f});
}

glm::vec3 CameraBrain::ShakeOffset() {
    return detail::CameraSystem::Get().ShakeOffset();
}

void CameraBrain::Step(float dt) {
    auto& sys = detail::CameraSystem::Get();
    // A destroyed shot is gone from the list; never touch it again.
    if (active_ && std::find(sys.cameras.begin(), sys.cameras.end(), active_) == sys.cameras.end())
        active_ = nullptr;
    for (VirtualCamera* v : sys.cameras)
        if (v->isLive())
            v->UpdateState(dt);

    VirtualCamera* best = PickLive();
    if (best != active_) {
        // The blend starts from the last output, so a switch in mid-blend goes on from the current
        // picture without a jump. The first shot of all, or a blend time of zero, cuts at once.
        if (hasOutput_ && best && defaultBlendSeconds > 0.0f) {
            blendFrom_ = output_;
            blendElapsed_ = 0.0f;
            blendDuration_ = defaultBlendSeconds;
        } else {
            blendDuration_ = 0.0f;
        }
        active_ = best;
    }
    // Done before the early return, so impulses run out even while no shot is live.
    sys.AgeImpulses(dt);
    if (!active_)
        return;  // no shot: the camera stays where it was put

    CameraState s = active_->State();
    if (isBlending()) {
        blendElapsed_ += dt;
        float t = std::clamp(blendElapsed_ / blendDuration_, 0.0f, 1.0f);
        // Eases in and out: a quarter of the way through, t = 0.25 becomes 0.0625 * 2.5 = 0.156.
        t = t * t * (3.0f - 2.0f * t);
        s.position = glm::mix(blendFrom_.position, s.position, t);
        s.rotation = glm::slerp(blendFrom_.rotation, s.rotation, t);
        s.fieldOfView = blendFrom_.fieldOfView + (s.fieldOfView - blendFrom_.fieldOfView) * t;
    }
    // Stored before the shake is added, so a later blend does not start from a shaken position.
    output_ = s;
    hasOutput_ = true;

    Transform& t = transform();
    t.SetPosition(s.position + sys.ShakeOffset());
    t.SetRotation(s.rotation);
    if (Camera* cam = GetComponent<Camera>())
        cam->fieldOfView = s.fieldOfView;
}

}  // namespace engine
