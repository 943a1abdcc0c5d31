#include "game/player/CombatScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "game/arena/ArenaBounds.h"
#include "game/arena/EnemyHealthUI.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/foundation/GamePause.h"
#include "game/player/EnemyDetection.h"
#include "game/player/MovementInput.h"
#include "game/player/ParticleSystemScript.h"
#include "game/player/detail/PlayerEngine.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"

#include <algorithm>
#include <utility>

#include <glm/geometric.hpp>

namespace game {

CombatScript* CombatScript::Instance = nullptr;

CombatScript::CombatScript() {
    RegisterOperation("HitEvent", [this] { HitEvent(); });
}

void CombatScript::Start() {
    enemyManager = engine::Engine::Get().FindObjectOfType<EnemyManager>();
    animator = detail::FindAnimator(gameObject());
    movementInput = GetComponent<MovementInput>();
    enemyDetection = GetComponentInChildren<EnemyDetection>();
}

void CombatScript::OnEnable() {
    Instance = this;
    detail::JoinGroup(PlayerTargetGroup, transform(), 1.0f, 0.0f);
    detail::JoinGroup(lastHittargetGroup, transform(), 1.0f, 0.0f);
}

void CombatScript::OnDisable() {
    detail::LeaveGroup(PlayerTargetGroup, transform());
    detail::LeaveGroup(lastHittargetGroup, transform());
}

void CombatScript::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void CombatScript::OnAttack() {
    if (ControlsBlocked())
        return;
    HitManager* hits = HitManager::Instance;
    if (hits && hits->DefenseBoost && enemyManager && enemyManager->AnEnemyIsPreparingAttack() &&
        !isCountering && !isAttackingEnemy) {
        CounterCheck();
        return;
    }
    AttackCheck();
}

void CombatScript::OnSpecialAttack() {
    OnAttack();
}

void CombatScript::OnCounter() {
    if (ControlsBlocked())
        return;
    CounterCheck();
}

void CombatScript::AttackCheck() {
    if (isAttackingEnemy || KO)
        return;
    if (!enemyDetection->currentTarget) {
        if (enemyManager->AliveEnemyCount() == 0) {
            Attack(nullptr, 0.0f);
            return;
        }
        lockedTarget = enemyManager->RandomEnemyDistance(&transform());
    }
    // With the stick on an enemy the earlier locked target is attacked again, while it lives:
    // a body is never a target.
    if (lockedTarget && !lockedTarget->IsAlive())
        lockedTarget = nullptr;
    if (!lockedTarget)
        lockedTarget = enemyManager->RandomEnemyDistance(&transform());
    Attack(lockedTarget, TargetDistance(lockedTarget));
}

void CombatScript::Attack(EnemyScript* target, float distance) {
    attacks = {"AirKick", "AirKick2", "AirPunch", "AirKick3"};
    if (!target) {
        AttackType("GroundPunch", kShortSeconds, nullptr, 0.0f);
        return;
    }
    animationCount = (animationCount + 1) % 4;
    const std::string trigger =
        isLastHit() ? std::string("Special1") : attacks[static_cast<size_t>(animationCount)];
    AttackType(trigger, attackCooldown, target, kSlideSeconds);
    detail::SetShakeGain(impulseSource, std::max(kMinShakeGain, distance));
}

void CombatScript::AttackType(const std::string& attackTrigger, float cooldown, EnemyScript* target,
                              float movementDuration) {
    // A hit reaction still waiting for the animator would cut this attack short at once,
    // impact frame and all: the press that follows a hit plays the attack.
    detail::ResetTrigger(animator, "Hit");
    FireTrigger(attackTrigger);
    if (attackRoutine)
        StopRoutine(attackRoutine);
    attackRoutine = StartRoutine(AttackRoutine(isLastHit() ? kFinalBlowBusySeconds : cooldown));
    if (isLastHit())
        StartRoutine(FinalBlowRoutine());
    if (!target)
        return;
    target->StopMoving();
    // The slide must arrive by the blow's impact frame, or the blow lands 1.6-2.8 units
    // short: it is as long as the impact is early, never longer than asked.
    const float impact = detail::ImpactSeconds(animator, attackTrigger);
    const float slide =
        impact > 0.0f ? std::clamp(impact - kImpactLeadSeconds, kMinSlideSeconds, movementDuration)
                      : movementDuration;
    MoveTorwardsTarget(target, slide);
}

engine::Routine CombatScript::AttackRoutine(float busySeconds) {
    movementInput->acceleration = 0.0f;
    isAttackingEnemy = true;
    movementInput->SetEnabled(false);
    co_await engine::WaitForSeconds{busySeconds};
    isAttackingEnemy = false;
    // Busy time over and the impact never came: the attack was cut short.
    ReleaseLostBlow();
    co_await engine::WaitForSeconds{kShortSeconds};
    movementInput->SetEnabled(true);
    LerpCharacterAcceleration();
}

void CombatScript::MoveTorwardsTarget(EnemyScript* target, float duration) {
    if (blowPending_ != target)
        ReleaseLostBlow();
    blowPending_ = target;
    OnTrajectory.Invoke(target);
    engine::Transform& self = transform();
    engine::tween::LookAt(self, target->transform().position(), kShortSeconds);
    engine::tween::Move(self, ArenaBounds::Limit(TargetOffset(&target->transform())), duration);
    if (EnemyHealthUI::Instance)
        EnemyHealthUI::Instance->SetHealth(&target->transform(),
                                           target->health / target->totalHealth);
}

glm::vec3 CombatScript::TargetOffset(engine::Transform* target) const {
    const glm::vec3 from = target->position();
    const glm::vec3 player = transform().position();
    const glm::vec3 toPlayer = player - from;
    const float distance = glm::length(toPlayer);
    if (distance < kStrikeDistance)
        return player;
    return from + toPlayer / distance * kStrikeDistance;
}

float CombatScript::TargetDistance(EnemyScript* target) const {
    return glm::distance(transform().position(), target->transform().position());
}

bool CombatScript::isLastHit() {
    // Left to right on purpose: GetHitDamage rewrites the combo increment, so it is only
    // consulted when the other conditions already hold.
    return lockedTarget && lockedTarget->IsAlive() && enemyManager->AliveEnemyCount() == 1 &&
           lockedTarget->health <= HitManager::Instance->GetHitDamage();
}

void CombatScript::ReleaseLostBlow() {
    if (EnemyScript* target = std::exchange(blowPending_, nullptr))
        target->ReleaseLock();
}

bool CombatScript::ControlsBlocked() {
    return GamePause::IsPaused() ||
           (PlayerHealth::Instance && PlayerHealth::Instance->isOfferOpen());
}

engine::Routine CombatScript::FinalBlowRoutine() {
    LastHit = true;
    GamePause::SetTimeScale(kFinalBlowTimeScale);
    if (lastHitCamera)
        lastHitCamera->SetActive(true);
    if (lastHitFocusObject && lockedTarget)
        lastHitFocusObject->SetPosition(lockedTarget->transform().position());
    // Real seconds of the fight, not of the pause panel: paused, the slow motion waits.
    for (float left = kFinalBlowRealSeconds; left > 0.0f;) {
        co_await engine::NextFrame{};
        if (!GamePause::IsPaused())
            left -= engine::Time::unscaledDeltaTime;
    }
    if (lastHitCamera)
        lastHitCamera->SetActive(false);
    GamePause::SetTimeScale(1.0f);
    if (lockedTarget && lockedTarget->IsAlive()) {
        // The blow was cut short (a hit taken before its impact): the fight goes on, and
        // the attack button stays for another try.
        LastHit = false;
        co_return;
    }
    detail::SetCameraActive(enemyManager->cam, false);
    detail::SetCameraActive(enemyManager->camAfterLast, true);
    if (HitManager* hits = HitManager::Instance) {
        if (hits->AttackButton)
            hits->AttackButton->SetActive(false);
        if (hits->DefenseButton)
            hits->DefenseButton->SetActive(false);
    }
}

void CombatScript::CounterCheck() {
    if (isCountering || isAttackingEnemy || !enemyManager->AnEnemyIsPreparingAttack())
        return;
    EnemyScript* countered = ClosestCounterEnemy();
    if (!countered)
        return;
    lockedTarget = countered;
    OnCounterAttack.Invoke(lockedTarget);
    const float distance = TargetDistance(lockedTarget);
    if (distance > kDodgeDistance) {
        Attack(lockedTarget, distance);
        return;
    }
    FireTrigger("Dodge");
    engine::Transform& self = transform();
    engine::tween::LookAt(self, lockedTarget->transform().position(), kShortSeconds);
    engine::tween::Move(self,
                        ArenaBounds::Limit(self.position() + lockedTarget->transform().forward()),
                        kShortSeconds);
    if (counterRoutine)
        StopRoutine(counterRoutine);
    counterRoutine = StartRoutine(CounterRoutine(kShortSeconds));
}

engine::Routine CombatScript::CounterRoutine(float seconds) {
    isCountering = true;
    movementInput->SetEnabled(false);
    co_await engine::WaitForSeconds{seconds};
    Attack(lockedTarget, TargetDistance(lockedTarget));
    isCountering = false;
}

EnemyScript* CombatScript::ClosestCounterEnemy() {
    const auto& roster = enemyManager->allEnemies;
    if (roster.empty())
        return nullptr;
    // Only a living enemy that winds up is answered; with none in reach there is nothing to
    // counter (the first slot may hold a body).
    float best = kCounterSearchRadius;
    EnemyScript* closest = nullptr;
    for (const EnemyStruct& slot : roster) {
        EnemyScript* enemy = slot.enemyScript;
        if (!enemy || !enemy->isPreparingAttack || !enemy->IsAlive())
            continue;
        const float d = TargetDistance(enemy);
        if (d < best) {
            best = d;
            closest = enemy;
        }
    }
    return closest;
}

void CombatScript::HitEvent() {
    blowPending_ = nullptr;
    if (!lockedTarget || !lockedTarget->IsAlive() || enemyManager->AliveEnemyCount() == 0)
        return;
    OnHit.Invoke(lockedTarget);
    // The strength was set when the attack started; the blow landing is what shakes.
    detail::FireShake(impulseSource);
    HitManager* hits = HitManager::Instance;
    ParticleSystemScript* effect = hits && hits->CriticalDamage ? CriticalParticle : punchParticle;
    if (effect && punchPosition)
        effect->PlayParticleAtPosition(punchPosition->position());
    if (!HitSounds.empty()) {
        const int r = engine::Random::Range(0, static_cast<int>(HitSounds.size()));
        detail::PlayOneShot(audioSource, HitSounds[static_cast<size_t>(r)]);
    }
}

void CombatScript::DamageEvent(float damage) {
    // Nothing hurts a knocked-out player, and a blow that lands while the revive offer is
    // open would open a second one over it.
    PlayerHealth* health = PlayerHealth::Instance;
    if (KO || (health && health->isOfferOpen()))
        return;
    // The hit reaction cuts the attack animation short, impact frame and all: the enemy
    // lunged at would otherwise stay locked, frozen, until something else hit it.
    ReleaseLostBlow();
    FireTrigger("Hit");
    if (damageRoutine)
        StopRoutine(damageRoutine);
    damageRoutine = StartRoutine(DamageRoutine());
    OnDmage.Invoke();
    health->OnDamage(damage);
}

engine::Routine CombatScript::DamageRoutine() {
    movementInput->SetEnabled(false);
    co_await engine::WaitForSeconds{kDamageStunSeconds};
    movementInput->SetEnabled(true);
    LerpCharacterAcceleration();
}

void CombatScript::KnockOut() {
    KO = true;
    FireTrigger("KO");
    enemyManager->stopAI = true;
}

void CombatScript::LerpCharacterAcceleration() {
    movementInput->acceleration = 0.0f;
    MovementInput* input = movementInput;
    engine::tween::Value(0.0f, 1.0f, kAccelerationRampSeconds,
                         [input](float v) { input->acceleration = v; })
        .SetTarget(input)
        .SetLink(&input->gameObject());
}

void CombatScript::FireTrigger(const std::string& trigger) {
    lastTrigger_ = trigger;
    detail::SetTrigger(animator, trigger);
}

}  // namespace game
