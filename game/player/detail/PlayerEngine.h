#pragma once
// The few engine calls the player's components make on animation, cameras, audio and
// particles, gathered in one place.
#include <glm/glm.hpp>

#include <string>

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class CameraTargetGroup;
class ImpulseSource;
class ParticleSystem;
class SceneObject;
class Transform;
class VirtualCamera;
}  // namespace engine

namespace game::detail {

engine::Animator* FindAnimator(engine::SceneObject& obj);
void SetTrigger(engine::Animator* animator, const std::string& trigger);
void ResetTrigger(engine::Animator* animator, const std::string& trigger);
void SetFloat(engine::Animator* animator, const std::string& name, float value);
void SetFloatDamped(engine::Animator* animator, const std::string& name, float value,
                    float dampSeconds, float deltaSeconds);
void JoinGroup(engine::CameraTargetGroup* group, engine::Transform& t, float weight, float radius);
void LeaveGroup(engine::CameraTargetGroup* group, engine::Transform& t);
void SetShakeGain(engine::ImpulseSource* source, float gain);
void FireShake(engine::ImpulseSource* source);
/// Seconds from firing `trigger` to the first impact ("HitEvent") of the animation it
/// starts; negative when the controller has no such animation.
float ImpactSeconds(const engine::Animator* animator, const std::string& trigger);
void SetCameraActive(engine::VirtualCamera* cam, bool active);
void PlayOneShot(engine::AudioSource* source, engine::AudioClip* clip);
void PlayParticle(engine::ParticleSystem* particle);
void StopParticle(engine::ParticleSystem* particle);
bool ParticlePlaying(engine::ParticleSystem* particle);

}  // namespace game::detail
