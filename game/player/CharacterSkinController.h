#pragma once
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {
class Animator;
class Renderer;
class Texture;
}  // namespace engine

namespace game {

enum class EyePosition { normal = 0, happy = 1, angry = 2, dead = 3 };

/// Expression and skin textures of a character model.
class CharacterSkinController : public engine::Component {
public:
    engine::Animator* animator = nullptr;
    std::vector<engine::Renderer*> characterMaterials;
    std::vector<engine::Texture*> albedoList;
    std::vector<glm::vec4> eyeColors;

    void Start() override;
    void Update() override;

    void ChangeEyeOffset(EyePosition pos);
    void ChangeMaterialSettings(int index);
    void ChangeAnimatorIdle(const std::string& trigger);

    /// Offset of the expression's cell in the eye atlas; (0, 0) outside the enumeration.
    static glm::vec2 EyeOffset(EyePosition pos);
};

}  // namespace game
