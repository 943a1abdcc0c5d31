#include "game/arena/EnemyBridge.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "game/arena/EnemyScript.h"

namespace game::bridge {

engine::Animator* FindAnimator(EnemyScript&) {
    return nullptr;
}
engine::CharacterMover* FindMover(EnemyScript&) {
    return nullptr;
}

void SetFloat(engine::Animator*, const char*, float, float, float) {}
void SetBool(engine::Animator*, const char*, bool) {}
void SetTrigger(engine::Animator*, const char*) {}
void DisableAnimator(engine::Animator*) {}

glm::vec3 MoverVelocity(engine::CharacterMover*) {
    return glm::vec3{0.0f};
}
void Move(engine::CharacterMover*, const glm::vec3&) {}
void StopMover(engine::CharacterMover*) {}
void DisableMover(engine::CharacterMover*) {}

void PlayParticle(engine::ParticleSystem*) {}
void ClearAndStopParticle(engine::ParticleSystem*) {}

void TweenPosition(EnemyScript& e, const glm::vec3& to, float seconds, float delaySeconds) {
    engine::tween::Move(e.transform(), to, seconds).SetDelay(delaySeconds);
}

void MakeRagdoll(EnemyScript&, engine::RigidBody*) {}
void FrameBody(EnemyManager*, CombatScript*, engine::RigidBody*) {}
glm::vec3 BodyPosition(engine::RigidBody*) {
    return glm::vec3{0.0f};
}
void AddUpwardForce(engine::RigidBody*, float) {}
void ReleaseConstraints(engine::RigidBody*) {}

}  // namespace game::bridge
