#pragma once
// Lives on the main camera's object. In late update (after every component's) it takes the
// live virtual camera with the highest priority, blends to it when it changes, adds the
// shake of fired impulses, and writes the result to the camera.
#include "engine/core/Component.h"
#include "engine/render/VirtualCamera.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Camera;

class CameraBrain : public Component {
public:
    float defaultBlendSeconds = 0.5f;
    /// Blends and shakes in real time instead of game time.
    bool ignoreTimeScale = false;

    ~CameraBrain() override;
    void Awake() override;
    void OnDestroy() override;

    VirtualCamera* activeCamera() const { return active_; }
    bool isBlending() const { return blendDuration_ > 0.0f && blendElapsed_ < blendDuration_; }
    /// The blended pose written to the camera last, before the shake.
    const CameraState& output() const { return output_; }
    /// The camera system calls this once per frame in late update.
    void Step(float dt);

    /// Adds a shake (ImpulseSource uses it). `velocity` scales and orients the shake.
    static void AddImpulse(const glm::vec3& velocity, float durationSeconds, float frequencyGain);
    /// Current shake offset from the live impulses.
    static glm::vec3 ShakeOffset();

private:
    VirtualCamera* PickLive() const;
    VirtualCamera* active_ = nullptr;
    CameraState blendFrom_;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    CameraState output_;
    bool hasOutput_ = false;
};

}  // namespace engine
