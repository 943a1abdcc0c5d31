#pragma once
// Sends a camera shake. Firing adds an impulse that the camera brain applies to the main
// camera for the definition's duration; several add up.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

struct ImpulseDefinition {
    float amplitudeGain = 1.0f;
    float frequencyGain = 1.0f;
    float durationSeconds = 0.25f;
};

class ImpulseSource : public Component {
public:
    ImpulseDefinition impulseDefinition;
    /// Shake per unit of gain, in world units at the peak.
    glm::vec3 defaultVelocity{0.0f, -0.03f, 0.0f};

    void GenerateImpulse();
    void GenerateImpulse(float force);
    void GenerateImpulse(const glm::vec3& velocity);
};

}  // namespace engine
