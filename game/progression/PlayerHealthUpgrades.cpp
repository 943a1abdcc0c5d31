// Upgrade and booster operations of PlayerHealth: first bodies, extended with the shop.
#include "game/foundation/SaveSystem.h"
#include "game/progression/PlayerHealth.h"

namespace game {

void PlayerHealth::LoadUpgrade(bool Load) {
    if (Load)
        CurrentUpgrade = SaveSystem::Load("HealthUpgrade", CurrentUpgrade);
}
void PlayerHealth::Upgrade() {}
void PlayerHealth::CheckBooster() {}
void PlayerHealth::HealthBooster() {}

}  // namespace game
