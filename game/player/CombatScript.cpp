#include "game/player/CombatScript.h"

namespace game {

CombatScript* CombatScript::Instance = nullptr;

void CombatScript::Start() {}
void CombatScript::OnEnable() {
    Instance = this;
}
void CombatScript::OnDisable() {}
void CombatScript::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}
void CombatScript::OnAttack() {}
void CombatScript::OnSpecialAttack() {
    OnAttack();
}
void CombatScript::OnCounter() {
    CounterCheck();
}
void CombatScript::HitEvent() {}
void CombatScript::DamageEvent(float) {}
void CombatScript::KnockOut() {
    KO = true;
}
void CombatScript::AttackCheck() {}
void CombatScript::Attack(EnemyScript*, float) {}
void CombatScript::AttackType(const std::string&, float, EnemyScript*, float) {}
void CombatScript::MoveTorwardsTarget(EnemyScript*, float) {}
void CombatScript::CounterCheck() {}
EnemyScript* CombatScript::ClosestCounterEnemy() {
    return nullptr;
}
float CombatScript::TargetDistance(EnemyScript*) const {
    return 0.0f;
}
glm::vec3 CombatScript::TargetOffset(engine::Transform*) const {
    return glm::vec3{0.0f};
}
bool CombatScript::isLastHit() {
    return false;
}
void CombatScript::LerpCharacterAcceleration() {}
void CombatScript::FireTrigger(const std::string& trigger) {
    lastTrigger_ = trigger;
}
void CombatScript::SetLocomotion(bool) {}

}  // namespace game
