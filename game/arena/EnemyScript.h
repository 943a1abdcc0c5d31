#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/arena/EnemyKindData.h"

#include <glm/glm.hpp>

namespace engine {
class Animator;
class CharacterMover;
class ParticleSystem;
class RigidBody;
}  // namespace engine

namespace game {

class CombatScript;
class EnemyManager;
class EnemyDetection;

/// One spawned enemy: circles, takes its attack turn, reacts to the player's blows, dies.
class EnemyScript : public engine::Component {
public:
    EnemyScript();

    engine::Animator* animator = nullptr;
    CombatScript* playerCombat = nullptr;
    EnemyManager* enemyManager = nullptr;
    EnemyDetection* enemyDetection = nullptr;
    engine::CharacterMover* characterController = nullptr;
    float health = 3.0f;
    float moveSpeed = 1.0f;
    glm::vec3 moveDirection{0.0f};
    float damage = 1.0f;
    float damageInce = 0.2f;
    float windUpTime = 0.2f;
    float strikeReach = 2.0f;
    float chargeSpeed = 5.0f;
    bool isPreparingAttack = false;
    bool isMoving = false;
    bool isRetreating = false;
    bool isLockedTarget = false;
    bool isStunned = false;
    bool isWaiting = true;
    bool isDummy = false;
    engine::ParticleSystem* counterParticle = nullptr;
    engine::RoutineHandle PrepareAttackRoutine;
    engine::RoutineHandle RetreatRoutine;
    engine::RoutineHandle DamageRoutine;
    engine::RoutineHandle MovementRoutine;
    engine::Event<EnemyScript*> OnDamage;
    engine::Event<EnemyScript*> OnRetreat;
    engine::RigidBody* rb = nullptr;
    float totalHealth = 0.0f;

    void Start() override;
    void Update() override;

    void SetAttack();
    void SetRetreat();
    bool IsRetreating() const { return isDummy || isRetreating; }
    void OnPlayerHit(EnemyScript* target);
    void OnPlayerCounter(EnemyScript* target);
    void OnPlayerTrajectory(EnemyScript* target);
    void PrepareAttack(bool active);
    void MoveEnemy(glm::vec3 direction);
    void Attack();
    /// The strike animation's impact frame.
    void HitEvent();
    void StopMoving();
    void StopEnemyRoutines();
    /// The player's lunge at this enemy ended without its blow (cut short by a hit): it is
    /// free again and goes back to circling.
    void ReleaseLock();
    void Death();
    bool IsPreparingAttack() const { return isPreparingAttack; }
    bool IsLockedTarget() const { return isLockedTarget; }
    bool IsStunned() const { return isStunned; }
    bool IsAttackable() const { return health > 0.0f; }
    /// Still in the fight: its death disables the component. A body is never a target.
    bool IsAlive() const { return enabled() && health > 0.0f; }
    void Selected() {}
    void UnSelect() {}

    /// How long a charge may take to reach the player, and a strike its impact, before the
    /// enemy gives its turn up.
    static constexpr float kChargeLimitSeconds = 3.0f;
    static constexpr float kStrikeLimitSeconds = 2.0f;

    /// Launch force of the final blow for a meter fill and upgrade level (1..100).
    static float LaunchForce(float meterFill, float upgrade);

private:
    engine::Routine MovementChoice();
    engine::Routine PrepareAttackSequence();
    engine::Routine Retreat();
    engine::Routine RetreatTimeLimit();
    engine::Routine Stun();
    void EndRetreat();
    void ScaleToLevel();
    engine::RoutineHandle retreatLimitRoutine_;
    bool scaled_ = false;
    void FacePlayer();
    /// The way out of a neighbour's space and of the path of the enemy charging: unit length
    /// or zero.
    glm::vec3 MakeRoom() const;
    void FinalBlowLaunch();
    glm::vec3 PlayerPosition() const;
};

}  // namespace game
