/*
 * On being enabled, a body hands its skeleton, limbs and renderer to the components on its parent.
 * Without a parent nothing happens, and a component the parent lacks is skipped.
 */
#include "game/player/CharacterBody.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/player/AttackTrailController.h"
#include "game/player/BodyHitEffect.h"

namespace game {

void CharacterBody::OnEnable() {
    engine::Transform* parent = transform().parent();
    if (!parent)
        return;
    engine::SceneObject& fighter = parent->gameObject();
    if (auto* animator = fighter.GetComponent<engine::Animator>()) {
        // The root has to be set before Rebind, so that the animator binds to this body's
        // skeleton.
        animator->skeletonRoot = &gameObject();
        animator->Rebind();
    }
    if (auto* trails = fighter.GetComponent<AttackTrailController>()) {
        trails->rightHand = rightHand;
        trails->leftHand = leftHand;
        trails->rightFoot = rightFoot;
        trails->leftFoot = leftFoot;
    }
    if (auto* flash = fighter.GetComponent<BodyHitEffect>())
        flash->skinnedMeshRenderer = body;
}

}  // namespace game
