#pragma once
// The playable characters' bodies, built in code from the character list: a build (limb
// lengths and thickness), a head (hair, a hood, a helmet), an outfit that takes the skin,
// and the bones the fighter's animator drives. Every body has the same skeleton, so combat,
// locomotion and the animation clips work alike for all.
#include "engine/anim/Humanoid.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {
class Material;
class Renderer;
class SceneObject;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game::content {

/// The names of the looks BuildCharacter knows ("rookie", "bruiser", "ninja", "knight").
const std::vector<std::string>& Looks();

struct SkinColours {
    glm::vec4 color{1.0f};   // the outfit
    glm::vec4 accent{1.0f};  // belt, cuffs, trim
};

struct CharacterParts {
    engine::SceneObject* root = nullptr;
    engine::SkinnedMeshRenderer* body = nullptr;
    engine::HumanoidBones bones;
    /// One material per skin, in order.
    std::vector<engine::Material*> skins;
    /// The renderers whose first slot takes the skin (the body and its outfit pieces).
    std::vector<engine::Renderer*> painted;
};

/// Builds a body of `look` as a child of `fighter` named "Character" + index, wearing the
/// first skin. `id` names its materials.
CharacterParts BuildCharacter(engine::SceneObject& fighter, const std::string& id,
                              const std::string& look, const std::vector<SkinColours>& skins,
                              int index);

}  // namespace game::content
