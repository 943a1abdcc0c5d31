#include "game/arena/EnemyScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "game/arena/ArenaBounds.h"
#include "game/arena/EnemyHealthUI.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/LevelProgress.h"
#include "game/foundation/WaitExtension.h"
#include "game/player/CombatScript.h"
#include "game/player/EnemyDetection.h"
#include "game/progression/HitManager.h"

#include <algorithm>

namespace game {
namespace {

constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
constexpr glm::vec3 kBack{0.0f, 0.0f, -1.0f};
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kLeft{-1.0f, 0.0f, 0.0f};
// Units per second an enemy off the ground falls back at.
constexpr float kFallSpeed = 6.0f;
// Making room: how close a waiting enemy lets the charging enemy's path come, and how fast
// it steps aside.
constexpr float kPathClearance = 1.3f;
constexpr float kMakeRoomSpeed = 2.0f;
// The charge the run animation is made for.
constexpr float kBaseChargeSpeed = 5.0f;

glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 1e-6f ? v / len : glm::vec3{0.0f};
}

}  // namespace

void EnemyKindData::ApplyTo(EnemyScript& enemy) const {
    enemy.health *= healthFactor;
    enemy.damage *= damageFactor;
    enemy.damageInce *= damageFactor;
    enemy.windUpTime = windUpTime;
    enemy.strikeReach = strikeReach;
    enemy.chargeSpeed = chargeSpeed;
}

EnemyScript::EnemyScript() {
    RegisterOperation("HitEvent", [this] { HitEvent(); });
}

void EnemyScript::Start() {
    enemyManager = GetComponentInParent<EnemyManager>();
    animator = GetComponent<engine::Animator>();
    characterController = GetComponent<engine::CharacterMover>();
    playerCombat = engine::Engine::Get().FindObjectOfType<CombatScript>();
    enemyDetection = playerCombat->GetComponentInChildren<EnemyDetection>();
    // An enemy dies long before the player: it takes its listeners with it.
    Keep(playerCombat->OnHit.AddListener([this](EnemyScript* t) { OnPlayerHit(t); }));
    Keep(playerCombat->OnCounterAttack.AddListener([this](EnemyScript* t) { OnPlayerCounter(t); }));
    Keep(playerCombat->OnTrajectory.AddListener([this](EnemyScript* t) { OnPlayerTrajectory(t); }));
    if (!isDummy)
        MovementRoutine = StartRoutine(MovementChoice());
    WaitExtension::Wait(this, 0.1f, [this] { ScaleToLevel(); });
    if (isDummy)
        FacePlayer();
}

void EnemyScript::ScaleToLevel() {
    if (scaled_)
        return;
    scaled_ = true;
    const float level = static_cast<float>(LevelProgress::Instance->CurrentLevel);
    health *= level;
    totalHealth = health;
    damage += damageInce * level;
}

void EnemyScript::Update() {
    if (isDummy)
        return;
    FacePlayer();
    MoveEnemy(moveDirection);
}

glm::vec3 EnemyScript::PlayerPosition() const {
    return playerCombat->transform().position();
}

glm::vec3 EnemyScript::MakeRoom() const {
    // Only the enemy charging matters: stepping off its path is what lets a charge through
    // a crowd. Plain spacing is left to the movers' own collisions (keeping it by hand cost
    // a crowd of 128 three times its frame time, every waiting enemy moving every frame).
    const EnemyScript* attacker = enemyManager ? enemyManager->charging() : nullptr;
    if (!attacker || attacker == this)
        return glm::vec3{0.0f};
    const glm::vec3 self = transform().position();
    const glm::vec3 at = attacker->transform().position();
    glm::vec3 path = PlayerPosition() - at;
    path.y = 0.0f;
    const float length = glm::length(path);
    if (length < 1e-4f)
        return glm::vec3{0.0f};
    path /= length;
    const float along = glm::dot(self - at, path);
    if (along <= 0.0f || along >= length)
        return glm::vec3{0.0f};
    glm::vec3 side = self - (at + path * along);
    side.y = 0.0f;
    const float off = glm::length(side);
    if (off >= kPathClearance)
        return glm::vec3{0.0f};
    return off > 1e-4f ? side / off : glm::vec3{path.z, 0.0f, -path.x};
}

void EnemyScript::FacePlayer() {
    const glm::vec3 self = transform().position();
    glm::vec3 to = PlayerPosition() - self;
    to.y = 0.0f;
    if (glm::length(to) > 1e-6f)
        transform().SetRotation(engine::LookRotation(glm::normalize(to)));
}

void EnemyScript::MoveEnemy(glm::vec3 direction) {
    const float dt = engine::Time::deltaTime;
    moveSpeed = 1.0f;
    if (direction == kForward)
        moveSpeed = chargeSpeed;
    if (direction == kBack)
        moveSpeed = 2.0f;

    // Scaled to the base charge, so a quicker kind's run plays faster than a jog.
    const float v = glm::length(NormalizedOrZero(characterController->velocity()));
    animator->SetFloat("InputMagnitude", v * direction.z / (kBaseChargeSpeed / moveSpeed), 0.2f,
                       dt);
    const bool strafing = direction == kRight || direction == kLeft;
    animator->SetBool("Strafe", strafing);
    animator->SetFloat("StrafeDirection", NormalizedOrZero(direction).x, 0.2f, dt);

    // An enemy off the ground falls back onto it, moving or not.
    const float fall = characterController->isGrounded() ? 0.0f : kFallSpeed * dt;
    if (!isMoving) {
        const glm::vec3 room = isPreparingAttack || isLockedTarget ? glm::vec3{0.0f} : MakeRoom();
        if (fall > 0.0f || room != glm::vec3{0.0f})
            characterController->Move(room * kMakeRoomSpeed * dt - glm::vec3{0.0f, fall, 0.0f});
        return;
    }
    const glm::vec3 self = transform().position();
    const glm::vec3 player = PlayerPosition();
    // Along the ground: a player above or below (mid-lunge, or knocked off the floor)
    // must not draw the enemy up into the air or down through the floor.
    glm::vec3 flatToPlayer = player - self;
    flatToPlayer.y = 0.0f;
    const glm::vec3 toPlayer = NormalizedOrZero(flatToPlayer);
    glm::vec3 move{0.0f};
    if (direction == kForward) {
        move = toPlayer;
    } else if (strafing) {
        // A quarter turn about the vertical axis, the one that takes forward to right.
        move = glm::vec3{toPlayer.z, toPlayer.y, -toPlayer.x} * NormalizedOrZero(direction).x;
        moveSpeed /= 1.5f;
    } else if (direction == kBack) {
        move = -transform().forward();
    }
    if (!isPreparingAttack)
        move = NormalizedOrZero(move + MakeRoom());
    characterController->Move(move * moveSpeed * dt - glm::vec3{0.0f, fall, 0.0f});

    if (isPreparingAttack && glm::distance(transform().position(), player) < strikeReach) {
        StopMoving();
        if (playerCombat->isCountering)
            PrepareAttack(false);
        else
            Attack();
    }
}

engine::Routine EnemyScript::MovementChoice() {
    co_await engine::WaitUntil{[this] { return isWaiting; }};
    if (engine::Random::Range(0, 2) == 1) {
        moveDirection = engine::Random::Range(0, 2) == 1 ? kRight : kLeft;
        isMoving = true;
    } else {
        StopMoving();
    }
    co_await engine::WaitForSeconds{1.0f};
    MovementRoutine = StartRoutine(MovementChoice());
}

void EnemyScript::SetAttack() {
    isWaiting = false;
    PrepareAttackRoutine = StartRoutine(PrepareAttackSequence());
}

engine::Routine EnemyScript::PrepareAttackSequence() {
    PrepareAttack(true);
    co_await engine::WaitForSeconds{windUpTime};
    moveDirection = kForward;
    isMoving = true;
    // A charge that cannot reach the player (a crowd in the way, the player out of reach)
    // gives the turn up rather than hold it for the rest of the level; so does a strike
    // whose impact never comes.
    co_await engine::WaitForSeconds{kChargeLimitSeconds};
    if (isPreparingAttack && isMoving) {
        PrepareAttack(false);
        co_return;
    }
    co_await engine::WaitForSeconds{kStrikeLimitSeconds};
    if (isPreparingAttack)
        PrepareAttack(false);
}

void EnemyScript::PrepareAttack(bool active) {
    isPreparingAttack = active;
    if (active) {
        counterParticle->Play();
    } else {
        StopMoving();
        counterParticle->Clear();
        counterParticle->Stop();
    }
}

void EnemyScript::Attack() {
    engine::tween::Move(transform(),
                        ArenaBounds::Limit(transform().position() + transform().forward()), 0.5f);
    animator->SetTrigger("AirPunch");
}

void EnemyScript::HitEvent() {
    if (!playerCombat->isCountering &&
        glm::distance(transform().position(), PlayerPosition()) < strikeReach)
        playerCombat->DamageEvent(damage);
    PrepareAttack(false);
}

void EnemyScript::SetRetreat() {
    StopEnemyRoutines();
    RetreatRoutine = StartRoutine(Retreat());
    // A retreat that ends by distance first still has the limit fire later, harmlessly,
    // while no retreat is on. The handle lets a lunge end both together.
    retreatLimitRoutine_ = StartRoutine(RetreatTimeLimit());
}

engine::Routine EnemyScript::Retreat() {
    co_await engine::WaitForSeconds{1.4f};
    OnRetreat.Invoke(this);
    isRetreating = true;
    moveDirection = kBack;
    isMoving = true;
    co_await engine::WaitUntil{
        [this] { return glm::distance(transform().position(), PlayerPosition()) > 4.0f; }};
    EndRetreat();
}

engine::Routine EnemyScript::RetreatTimeLimit() {
    co_await engine::WaitForSeconds{5.0f};
    if (isRetreating)
        EndRetreat();
}

void EnemyScript::EndRetreat() {
    isRetreating = false;
    StopMoving();
    isWaiting = true;
    MovementRoutine = StartRoutine(MovementChoice());
}

engine::Routine EnemyScript::Stun() {
    isStunned = true;
    co_await engine::WaitForSeconds{0.5f};
    isStunned = false;
}

void EnemyScript::OnPlayerCounter(EnemyScript* target) {
    if (target == this && IsAlive())
        PrepareAttack(false);
}

void EnemyScript::OnPlayerTrajectory(EnemyScript* target) {
    if (target != this || !IsAlive())
        return;
    // Every routine of its own stops, the retreat and its time limit included; a retreat
    // in progress ends here, or the flag would stay up with nothing left to clear it and the
    // director would never give the enemy a turn again. The level scaling is not one of
    // these routines: it must run once whatever happens.
    StopEnemyRoutines();
    for (engine::RoutineHandle* h : {&RetreatRoutine, &retreatLimitRoutine_})
        if (*h)
            StopRoutine(*h);
    isRetreating = false;
    isLockedTarget = true;
    PrepareAttack(false);
    StopMoving();
}

void EnemyScript::ReleaseLock() {
    if (!isLockedTarget || !IsAlive())
        return;
    isLockedTarget = false;
    isWaiting = true;
    if (MovementRoutine)
        StopRoutine(MovementRoutine);
    MovementRoutine = StartRoutine(MovementChoice());
}

void EnemyScript::OnPlayerHit(EnemyScript* target) {
    // A blow on a body would count as a combo hit and could launch it as the last enemy.
    if (target != this || !IsAlive())
        return;
    StopEnemyRoutines();
    DamageRoutine = StartRoutine(Stun());
    enemyDetection->currentTarget = nullptr;
    isLockedTarget = false;
    OnDamage.Invoke(this);
    health = CombatScript::Instance->LastHit ? 0.0f : health - HitManager::Instance->GetHitDamage();
    if (EnemyHealthUI::Instance)
        EnemyHealthUI::Instance->SetHealth(&transform(), health / totalHealth);
    if (health > 0.0f) {
        animator->SetTrigger("Hit");
        if (!isDummy)
            // The knock-back stops at the ring's wall.
            engine::tween::Move(
                transform(),
                ArenaBounds::Limit(transform().position() - transform().forward() * 2.0f), 0.2f)
                .SetDelay(0.1f);
        StopMoving();
        return;
    }
    if (enemyManager->AliveEnemyCount() == 1)
        FinalBlowLaunch();
    Death();
}

void EnemyScript::StopMoving() {
    isMoving = false;
    moveDirection = glm::vec3{0.0f};
    if (characterController->enabled())
        characterController->Move(glm::vec3{0.0f});
}

void EnemyScript::StopEnemyRoutines() {
    PrepareAttack(false);
    // A retreat still in its opening 1.4 s is left to run.
    if (isRetreating && RetreatRoutine)
        StopRoutine(RetreatRoutine);
    for (engine::RoutineHandle* h : {&PrepareAttackRoutine, &DamageRoutine, &MovementRoutine})
        if (*h)
            StopRoutine(*h);
    // A stun cut short would leave the flag up for good and the director skipping the enemy.
    isStunned = false;
}

void EnemyScript::Death() {
    StopEnemyRoutines();
    SetEnabled(false);
    characterController->SetEnabled(false);
    animator->SetTrigger("Death");
    enemyManager->SetEnemyAvailiability(this, false);
}

float EnemyScript::LaunchForce(float meterFill, float upgrade) {
    const float t = std::clamp(meterFill * upgrade / 100.0f, 0.0f, 1.0f);
    return 30000.0f + (60000.0f - 30000.0f) * t;
}

void EnemyScript::FinalBlowLaunch() {
    characterController->SetEnabled(false);
    animator->SetEnabled(false);
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
    std::vector<engine::RigidBody*> bodies;
    gameObject().GetComponentsInChildren<engine::RigidBody>(bodies, true);
    for (engine::RigidBody* body : bodies) {
        body->SetKinematic(false);
        body->SetUseGravity(true);
        if (auto* collider = body->gameObject().GetComponent<engine::Collider>())
            collider->SetEnabled(true);
    }
    enemyManager->targetGroup->RemoveMember(&playerCombat->transform());
    enemyManager->targetGroup->AddMember(&rb->transform(), 10.0f, 1.0f);
    if (enemyManager->Floors) {
        const glm::vec3 body = rb->transform().position();
        enemyManager->Floors->SetPosition({body.x, 0.0f, body.z});
    }
    const float force =
        LaunchForce(HitManager::Instance->LastHitMeter->fillAmount(),
                    static_cast<float>(HitManager::Instance->LastHitCurrentUpgrade));
    WaitExtension::Wait(this, 1.0f, [this, force] {
        rb->AddForce(glm::vec3{0.0f, force, 0.0f}, engine::ForceMode::Force);
        enemyManager->OnLastEnemyLaunched.Invoke();
        WaitExtension::Wait(this, 3.0f, [this] {
            rb->SetConstraints(engine::RigidbodyConstraints::None);
            CombatScript::Instance->LastHit = false;
        });
    });
}

}  // namespace game
