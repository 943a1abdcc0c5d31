#include "game/arena/EnemyScript.h"

#include <algorithm>

namespace game {

void EnemyScript::Start() {}
void EnemyScript::Update() {}
void EnemyScript::OnDestroy() {}
void EnemyScript::SetAttack() {
    isWaiting = false;
}
void EnemyScript::SetRetreat() {}
void EnemyScript::OnPlayerHit(EnemyScript*) {}
void EnemyScript::OnPlayerCounter(EnemyScript* target) {
    if (target == this)
        PrepareAttack(false);
}
void EnemyScript::OnPlayerTrajectory(EnemyScript*) {}
void EnemyScript::PrepareAttack(bool active) {
    isPreparingAttack = active;
}
void EnemyScript::MoveEnemy(glm::vec3) {}
void EnemyScript::Attack() {}
void EnemyScript::HitEvent() {
    PrepareAttack(false);
}
void EnemyScript::StopMoving() {
    isMoving = false;
    moveDirection = glm::vec3{0.0f};
}
void EnemyScript::StopEnemyRoutines() {}
void EnemyScript::Death() {}

float EnemyScript::LaunchForce(float meterFill, float upgrade) {
    const float t = std::clamp(meterFill * upgrade / 100.0f, 0.0f, 1.0f);
    return 30000.0f + (60000.0f - 30000.0f) * t;
}

}  // namespace game
