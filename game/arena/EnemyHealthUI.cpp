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
}

}  // namespace game
