/*
 * Gives enemy code plain functions for animation, particles, framing and movement. Only
 * TweenPosition acts; the others have empty bodies, and FindAnimator returns null.
 */
#include "game/arena/EnemyBridge.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/arena/EnemyScript.h"

namespace game::bridge {

engine::Animator* FindAnimator(EnemyScript&) {
    return nullptr;
}

void SetFloat(engine::Animator*, const char*, float, float, float) {}
void SetBool(engine::Animator*, const char*, bool) {}
void SetTrigger(engine::Animator*, const char*) {}
void DisableAnimator(engine::Animator*) {}

void PlayParticle(engine::ParticleSystem*) {}
void ClearAndStopParticle(engine::ParticleSystem*) {}

void TweenPosition(EnemyScript& e, const glm::vec3& to, float seconds, float delaySeconds) {
    // The delay belongs to the tween, so the caller does not wait for it.
    engine::tween::Move(e.transform(), to, seconds).SetDelay(delaySeconds);
}

void FrameBody(EnemyManager*, CombatScript*, engine::RigidBody*) {}

}  // namespace game::bridge
