#include "game/player/detail/PlayerEngine.h"

namespace game::detail {

engine::Animator* FindAnimator(engine::SceneObject&) {
    return nullptr;
}
void SetTrigger(engine::Animator*, const std::string&) {}
void SetFloat(engine::Animator*, const std::string&, float) {}
void SetFloatDamped(engine::Animator*, const std::string&, float, float, float) {}
void JoinGroup(engine::CameraTargetGroup*, engine::Transform&, float, float) {}
void LeaveGroup(engine::CameraTargetGroup*, engine::Transform&) {}
void SetShakeGain(engine::ImpulseSource*, float) {}
void SetCameraActive(engine::VirtualCamera*, bool) {}
void PlayOneShot(engine::AudioSource*, engine::AudioClip*) {}
void PlayParticle(engine::ParticleSystem*) {}
void StopParticle(engine::ParticleSystem*) {}
bool ParticlePlaying(engine::ParticleSystem*) {
    return false;
}

}  // namespace game::detail
