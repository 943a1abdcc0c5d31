#pragma once
// Pulls the particles of every system that takes external forces towards this object while
// it is active and enabled (the coins flying to the balance display). Particles that reach
// `absorbRadius` end there.
#include "engine/core/Component.h"

#include <vector>

namespace engine {

class ParticleForceField : public Component {
public:
    /// Acceleration towards the centre, units per second squared.
    float gravity = 30.0f;
    /// Only particles within this distance are pulled (0: any distance).
    float range = 0.0f;
    /// Fraction of speed lost per second while pulled, so particles settle instead of orbiting.
    float drag = 2.0f;
    float absorbRadius = 0.05f;

    ~ParticleForceField() override;
    void Awake() override;
    void OnDestroy() override;

    /// The fields that exist (live or not).
    static const std::vector<ParticleForceField*>& All();
};

}  // namespace engine
