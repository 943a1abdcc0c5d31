#pragma once
#include "engine/core/Component.h"
#include "engine/tween/AnimationCurve.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {
class FloatVariable;
class Renderer;
}  // namespace engine

namespace game {

/// Flashes every material of a character's body to a colour and back.
class BodyHitEffect : public engine::Component {
public:
    engine::Renderer* skinnedMeshRenderer = nullptr;
    std::string ShaderProperty = "_emission";
    engine::FloatVariable* Time = nullptr;
    glm::vec4 skinEmissionColor{0.0f};
    glm::vec4 StartColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::tween::AnimationCurve curve;

    void PlayEffect();
};

/// Colour flash of a renderer's own materials: start colour → end colour eased by `curve`,
/// then back to the start colour when each material's tween ends.
void FlashMaterials(engine::Renderer& renderer, const std::string& property, float seconds,
                    glm::vec4 start, glm::vec4 end, const engine::tween::AnimationCurve& curve);

}  // namespace game
