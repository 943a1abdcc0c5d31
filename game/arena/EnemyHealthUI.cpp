#include "game/arena/EnemyHealthUI.h"

#include "engine/core/Transform.h"
#include "engine/ui/Image.h"

namespace game {

EnemyHealthUI* EnemyHealthUI::Instance = nullptr;

void EnemyHealthUI::Awake() {
    Instance = this;
}

void EnemyHealthUI::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void EnemyHealthUI::SetHealth(engine::Transform* trans, float Health) {
    transform().SetPosition(trans->position() + PosOffset);
    HealthImage->SetFillAmount(Health);
    Target = Health > 0.0f ? trans : nullptr;
}

void EnemyHealthUI::LateUpdate() {
    // Enemies keep moving between blows: left where the blow landed, the bar hangs over
    // empty ground.
    if (Target)
        transform().SetPosition(Target->position() + PosOffset);
}

}  // namespace game
