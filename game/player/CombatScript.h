#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class CameraTargetGroup;
class ImpulseSource;
class Transform;
}  // namespace engine

namespace game {

class EnemyDetection;
class EnemyManager;
class EnemyScript;
class MovementInput;
class ParticleSystemScript;

/// Turns the attack, counter and special-attack buttons into fights; takes the enemies' blows.
class CombatScript : public engine::Component {
public:
    CombatScript();
    static CombatScript* Instance;
    EnemyManager* enemyManager = nullptr;
    EnemyDetection* enemyDetection = nullptr;
    MovementInput* movementInput = nullptr;
    engine::Animator* animator = nullptr;
    engine::ImpulseSource* impulseSource = nullptr;
    EnemyScript* lockedTarget = nullptr;
    float attackCooldown = 0.0f;
    bool isAttackingEnemy = false;
    bool isCountering = false;
    engine::Transform* punchPosition = nullptr;
    ParticleSystemScript* punchParticle = nullptr;
    ParticleSystemScript* CriticalParticle = nullptr;
    engine::SceneObject* lastHitCamera = nullptr;
    engine::Transform* lastHitFocusObject = nullptr;
    engine::CameraTargetGroup* lastHittargetGroup = nullptr;
    engine::CameraTargetGroup* PlayerTargetGroup = nullptr;
    bool LastHit = false;
    engine::AudioSource* audioSource = nullptr;
    std::vector<engine::AudioClip*> HitSounds;
    engine::RoutineHandle counterRoutine;
    engine::RoutineHandle attackRoutine;
    engine::RoutineHandle damageRoutine;
    engine::Event<EnemyScript*> OnTrajectory;
    /// A blow lands on its target. Listeners of the default order (the enemies) take it;
    /// kBeforeTheBlow runs ahead of them, kAfterTheBlow after.
    engine::Event<EnemyScript*> OnHit;
    static constexpr int kBeforeTheBlow = -1;
    static constexpr int kAfterTheBlow = 1;
    engine::Event<EnemyScript*> OnCounterAttack;
    engine::Event<> OnDmage;
    int32_t animationCount = 0;
    std::array<std::string, 4> attacks;
    bool KO = false;

    static constexpr float kSlideSeconds = 0.65f;
    static constexpr float kStrikeDistance = 0.95f;
    static constexpr float kShortSeconds = 0.2f;
    static constexpr float kMinShakeGain = 3.0f;
    static constexpr float kFinalBlowBusySeconds = 1.5f;
    static constexpr float kFinalBlowTimeScale = 0.5f;
    static constexpr float kFinalBlowRealSeconds = 2.0f;
    static constexpr float kDodgeDistance = 2.0f;
    static constexpr float kCounterSearchRadius = 100.0f;
    static constexpr float kDamageStunSeconds = 0.5f;
    static constexpr float kAccelerationRampSeconds = 0.6f;
    /// The slide ends this long before the impact frame, and lasts at least the minimum.
    static constexpr float kImpactLeadSeconds = 1.0f / 30.0f;
    static constexpr float kMinSlideSeconds = 0.1f;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void OnAttack();
    void OnSpecialAttack();
    void OnCounter();
    /// The attack animations' impact frame.
    void HitEvent();
    /// An enemy's strike reached the player.
    void DamageEvent(float damage);
    void KnockOut();
    /// The pause panel or the revive offer is up: the fight's controls take no input.
    static bool ControlsBlocked();

    void AttackCheck();
    void Attack(EnemyScript* target, float distance);
    void AttackType(const std::string& attackTrigger, float cooldown, EnemyScript* target,
                    float movementDuration);
    void MoveTorwardsTarget(EnemyScript* target, float duration);
    void CounterCheck();
    EnemyScript* ClosestCounterEnemy();
    float TargetDistance(EnemyScript* target) const;
    glm::vec3 TargetOffset(engine::Transform* target) const;
    bool isLastHit();
    void LerpCharacterAcceleration();

    /// The trigger fired last on the player's animator (for the bot, tests and tools).
    const std::string& lastTrigger() const { return lastTrigger_; }

private:
    engine::Routine AttackRoutine(float busySeconds);
    engine::Routine FinalBlowRoutine();
    engine::Routine CounterRoutine(float seconds);
    engine::Routine DamageRoutine();
    void FireTrigger(const std::string& trigger);
    void ReleaseLostBlow();

    std::string lastTrigger_;
    EnemyScript* blowPending_ = nullptr;  // lunged at, impact frame not reached yet
};

}  // namespace game
