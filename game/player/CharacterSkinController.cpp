#include "game/player/CharacterSkinController.h"

namespace game {

void CharacterSkinController::Start() {}
void CharacterSkinController::Update() {}
void CharacterSkinController::ChangeEyeOffset(EyePosition) {}
void CharacterSkinController::ChangeMaterialSettings(int) {}
void CharacterSkinController::ChangeAnimatorIdle(const std::string&) {}
glm::vec2 CharacterSkinController::EyeOffset(EyePosition pos) {
    switch (pos) {
        case EyePosition::normal:
            return {0.0f, 0.0f};
        case EyePosition::happy:
            return {0.33f, 0.0f};
        case EyePosition::angry:
            return {0.66f, 0.0f};
        case EyePosition::dead:
            return {0.33f, 0.66f};
    }
    return {0.0f, 0.0f};
}

}  // namespace game
