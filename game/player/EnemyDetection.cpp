/*
 * Turns the stick into a camera-relative direction each frame and sphere-casts along it from this
 * object. A living enemy that is hit becomes the current target; a miss or a dead enemy leaves the
 * earlier target in place. Start must have found the MovementInput before Update runs, as Update
 * uses it unchecked.
 */
#include "game/player/EnemyDetection.h"

#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/arena/EnemyScript.h"
#include "game/player/CombatScript.h"
#include "game/player/MovementInput.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace game {

void EnemyDetection::Start() {
    movementInput = GetComponentInParent<MovementInput>();
    combatScript_ = GetComponentInParent<CombatScript>();
}

void EnemyDetection::Update() {
    glm::vec3 forward;
    glm::vec3 right;
    FlatCameraAxes(movementInput->CameraTransform(), forward, right);
    const glm::vec3 sum = forward * movementInput->moveAxis.y + right * movementInput->moveAxis.x;
    const float len = glm::length(sum);
    // With the stick at rest the length is zero, and dividing by it would give NaN.
    inputDirection = len > 0.0f ? sum / len : glm::vec3{0.0f};

    const glm::vec3 origin = transform().position();
    const auto hit = engine::PhysicsWorld::Get().SphereCast(origin, kCastRadius, inputDirection,
                                                            kCastDistance, layerMask);
    if (!hit)
        return;
    EnemyScript* enemy = hit->collider->gameObject().GetComponent<EnemyScript>();
    if (!enemy || !enemy->IsAlive())
        return;
    currentTarget = enemy;
    // oldTarget is the enemy highlighted last, so the highlight changes only when the cast finds a
    // different one.
    if (oldTarget && oldTarget != currentTarget) {
        currentTarget->Selected();
        oldTarget->UnSelect();
    } else if (!oldTarget) {
        currentTarget->Selected();
    }
    if (Target) {
        const float f = std::clamp(10.0f * engine::Time::deltaTime, 0.0f, 1.0f);
        Target->SetPosition(origin + (enemy->transform().position() - origin) * f);
    }
    oldTarget = currentTarget;
}

float EnemyDetection::InputMagnitude() const {
    return glm::length(inputDirection);
}

}  // namespace game
