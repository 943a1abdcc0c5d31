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
engine::CharacterMover* FindMover(EnemyScript& e);

void SetFloat(engine::Animator* a, const char* name, float value, float damp, float dt);
void SetBool(engine::Animator* a, const char* name, bool value);
void SetTrigger(engine::Animator* a, const char* name);
void DisableAnimator(engine::Animator* a);

glm::vec3 MoverVelocity(engine::CharacterMover* m);
void Move(engine::CharacterMover* m, const glm::vec3& delta);
void StopMover(engine::CharacterMover* m);
void DisableMover(engine::CharacterMover* m);

void PlayParticle(engine::ParticleSystem* p);
void ClearAndStopParticle(engine::ParticleSystem* p);

void TweenPosition(EnemyScript& e, const glm::vec3& to, float seconds, float delaySeconds);

void MakeRagdoll(EnemyScript& e, engine::RigidBody* rb);
void FrameBody(EnemyManager* m, CombatScript* c, engine::RigidBody* rb);
glm::vec3 BodyPosition(engine::RigidBody* rb);
void AddUpwardForce(engine::RigidBody* rb, float force);
void ReleaseConstraints(engine::RigidBody* rb);

}  // namespace game::bridge
