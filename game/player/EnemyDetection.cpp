#include "game/player/EnemyDetection.h"

#include <glm/geometric.hpp>

namespace game {

void EnemyDetection::Start() {}
void EnemyDetection::Update() {}
float EnemyDetection::InputMagnitude() const {
    return glm::length(inputDirection);
}

}  // namespace game
