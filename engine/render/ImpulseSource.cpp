/*
 * The overloads funnel into the vector one, which scales velocity by the amplitude gain; duration
 * and frequency gain go to CameraBrain unscaled.
 */
#include "engine/render/ImpulseSource.h"

#include "engine/render/CameraBrain.h"

namespace engine {

void ImpulseSource::GenerateImpulse() {
    GenerateImpulse(defaultVelocity);
}

void ImpulseSource::GenerateImpulse(float force) {
    GenerateImpulse(defaultVelocity * force);
}

void ImpulseSource::GenerateImpulse(const glm::vec3& velocity) {
    CameraBrain::AddImpulse(velocity * impulseDefinition.amplitudeGain,
                            impulseDefinition.durationSeconds, impulseDefinition.frequencyGain);
}

}  // namespace engine
