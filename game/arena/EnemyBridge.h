#pragma once
// Stand-in links from the enemy to the engine pieces and the player that have not landed yet.
#include <glm/glm.hpp>

namespace engine {
class Animator;
class CharacterMover;
class ParticleSystem;
class RigidBody;
}  // namespace engine

namespace game {
class CombatScript;
class EnemyDetection;
class EnemyManager;
class EnemyScript;
}  // namespace game

namespace game::bridge {

engine::Animator* FindAnimator(EnemyScript& e);

void SetFloat(engine::Animator* a, const char* name, float value, float damp, float dt);
void SetBool(engine::Animator* a, const char* name, bool value);
void SetTrigger(engine::Animator* a, const char* name);
void DisableAnimator(engine::Animator* a);

void PlayParticle(engine::ParticleSystem* p);
void ClearAndStopParticle(engine::ParticleSystem* p);

void TweenPosition(EnemyScript& e, const glm::vec3& to, float seconds, float delaySeconds);

void FrameBody(EnemyManager* m, CombatScript* c, engine::RigidBody* rb);

}  // namespace game::bridge
