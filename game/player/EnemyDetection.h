#pragma once
#include "engine/core/Component.h"
#include "engine/physics/LayerMask.h"

#include <glm/glm.hpp>

namespace engine {
class Transform;
}

namespace game {

class CombatScript;
class EnemyScript;
class MovementInput;

/// Finds the enemy the stick points at with one sphere cast per frame.
class EnemyDetection : public engine::Component {
public:
    MovementInput* movementInput = nullptr;
    /// The physics layers the cast may hit; only enemy bodies.
    engine::LayerMask layerMask;
    glm::vec3 inputDirection{0.0f};
    EnemyScript* currentTarget = nullptr;
    engine::Transform* Target = nullptr;
    EnemyScript* oldTarget = nullptr;

    static constexpr float kCastRadius = 3.0f;
    static constexpr float kCastDistance = 10.0f;

    void Start() override;
    void Update() override;

    EnemyScript* CurrentTarget() const { return currentTarget; }
    void SetCurrentTarget(EnemyScript* target) { currentTarget = target; }
    float InputMagnitude() const;

private:
    CombatScript* combatScript_ = nullptr;
};

}  // namespace game
