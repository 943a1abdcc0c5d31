#pragma once
#include "engine/tween/AnimationCurve.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {
class Renderer;
}

namespace game {

/// The body flash as a reusable data asset.
class HitEffect {
public:
    std::string ShaderProperty = "_emission";
    float Time = 0.0f;
    glm::vec4 EndColor{0.0f};
    glm::vec4 StartColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::tween::AnimationCurve curve;

    void PlayEffect(engine::Renderer* skinnedMeshRenderer);
};

}  // namespace game
