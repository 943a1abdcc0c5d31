/*
 * Wraps engine calls so that the player's components can leave optional parts unset: a null
 * animator, camera group, shake source, camera, audio source or particle system turns the call
 * into a no-op. The wrappers hold no state of their own. ImpactSeconds is the exception in kind,
 * as it searches the animator's controller data for the moment a blow lands.
 */
#include "game/player/detail/PlayerEngine.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/ImpulseSource.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/VirtualCamera.h"

#include <algorithm>

namespace game::detail {

engine::Animator* FindAnimator(engine::SceneObject& obj) {
    return obj.GetComponent<engine::Animator>();
}
void SetTrigger(engine::Animator* animator, const std::string& trigger) {
    if (animator)
        animator->SetTrigger(trigger);
}
void ResetTrigger(engine::Animator* animator, const std::string& trigger) {
    if (animator)
        animator->ResetTrigger(trigger);
}
void SetFloat(engine::Animator* animator, const std::string& name, float value) {
    if (animator)
        animator->SetFloat(name, value);
}
void SetFloatDamped(engine::Animator* animator, const std::string& name, float value,
                    float dampSeconds, float deltaSeconds) {
    if (animator)
        animator->SetFloat(name, value, dampSeconds, deltaSeconds);
}
void JoinGroup(engine::CameraTargetGroup* group, engine::Transform& t, float weight, float radius) {
    if (group)
        group->AddMember(&t, weight, radius);
}
void LeaveGroup(engine::CameraTargetGroup* group, engine::Transform& t) {
    if (group)
        group->RemoveMember(&t);
}
// The gain stays on the source, so set it before the FireShake it is meant for.
void SetShakeGain(engine::ImpulseSource* source, float gain) {
    if (source)
        source->impulseDefinition.amplitudeGain = gain;
}
// Follows the trigger through the controller's any-state transitions to a state, then to its
// clip's events. Callers must check for a negative result before using it as a time.
float ImpactSeconds(const engine::Animator* animator, const std::string& trigger) {
    const engine::AnimatorController* c = animator ? animator->controller() : nullptr;
    if (!c)
        return -1.0f;
    for (const engine::AnimatorTransition& t : c->anyStateTransitions) {
        const bool byTrigger =
            std::any_of(t.conditions.begin(), t.conditions.end(),
                        [&](const engine::AnimatorCondition& k) { return k.parameter == trigger; });
        // A destination outside the state list is skipped, which also keeps the index below in
        // range.
        if (!byTrigger || t.destination < 0 || t.destination >= static_cast<int>(c->states.size()))
            continue;
        const engine::AnimatorState& state = c->states[static_cast<size_t>(t.destination)];
        // Zero speed would divide by zero below, and a state without a clip has no events to
        // search.
        if (!state.clip || state.speed <= 0.0f)
            return -1.0f;
        for (const engine::AnimationEvent& e : state.clip->events)
            if (e.functionName == "HitEvent")
                return e.time / state.speed;
        // The first usable transition decides; later ones with the same trigger are not tried.
        return -1.0f;
    }
    return -1.0f;
}
void FireShake(engine::ImpulseSource* source) {
    if (source)
        source->GenerateImpulse();
}
// Switches the whole scene object that holds the camera, not just the camera component.
void SetCameraActive(engine::VirtualCamera* cam, bool active) {
    if (cam)
        cam->gameObject().SetActive(active);
}
void PlayOneShot(engine::AudioSource* source, engine::AudioClip* clip) {
    if (source)
        source->PlayOneShot(clip);
}
void PlayParticle(engine::ParticleSystem* particle) {
    if (particle)
        particle->Play(true);
}
void StopParticle(engine::ParticleSystem* particle) {
    if (particle)
        particle->Stop(true);
}
bool ParticlePlaying(engine::ParticleSystem* particle) {
    return particle && particle->isPlaying();
}

}  // namespace game::detail
