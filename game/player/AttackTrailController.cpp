/*
 * Registers its three methods as named operations, with the integer or float argument passed on.
 * Selecting a limb moves both the trail and the punch point there and starts the particles;
 * TrailIdle stops them.
 */
#include "game/player/AttackTrailController.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "game/player/detail/PlayerEngine.h"

namespace game {

AttackTrailController::AttackTrailController() {
    RegisterOperation("SetTrailParent",
                      [this](const engine::OperationArgs& e) { SetTrailParent(e.intParameter); });
    RegisterOperation("TrailIdle", [this] { TrailIdle(); });
    RegisterOperation("SlowMotion",
                      [this](const engine::OperationArgs& e) { SlowMotion(e.floatParameter); });
}

void AttackTrailController::Start() {
    TrailParticle = trail ? trail->gameObject().GetComponent<engine::ParticleSystem>() : nullptr;
    // Runs after the lookup above, since it acts on TrailParticle.
    TrailIdle();
}

void AttackTrailController::SetTrailParent(int type) {
    engine::Transform* limb = LimbFor(type);
    trail->SetParent(limb, true);
    // Takes the trail's new parent, so the trail has to move first. Zeroing both local positions
    // then puts them at the limb's origin.
    PunchPos->SetParent(trail->parent(), true);
    trail->SetLocalPosition(glm::vec3{0.0f});
    PunchPos->SetLocalPosition(glm::vec3{0.0f});
    // A trail already playing is left running when the limb changes.
    if (!detail::ParticlePlaying(TrailParticle))
        detail::PlayParticle(TrailParticle);
}

void AttackTrailController::TrailIdle() {
    if (detail::ParticlePlaying(TrailParticle))
        detail::StopParticle(TrailParticle);
}

void AttackTrailController::SlowMotion(float time) {
    // The scale is global and stays until something sets it again.
    engine::Time::timeScale = time;
}

engine::Transform* AttackTrailController::LimbFor(int type) const {
    switch (type) {
        case 0:
            return rightHand;
        case 1:
            return leftHand;
        case 2:
            return rightFoot;
        default:
            return leftFoot;
    }
}

}  // namespace game
