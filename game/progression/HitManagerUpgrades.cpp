// Upgrade and booster operations of HitManager: first bodies, extended with the shop.
#include "game/foundation/SaveSystem.h"
#include "game/progression/HitManager.h"

namespace game {

void HitManager::LoadUpgrade(bool Load) {
    if (Load) {
        HitDamage = SaveSystem::Load("PlayerHitDamage", HitDamage);
        CurrentUpgrade = SaveSystem::Load("PowerUpgrade", CurrentUpgrade);
    }
}
void HitManager::LoadLastHitUpgrade(bool Load) {
    if (Load)
        LastHitCurrentUpgrade = SaveSystem::Load("LastHitUpgrade", LastHitCurrentUpgrade);
}
void HitManager::Upgrade() {}
void HitManager::UpgradeFinalHit() {}
void HitManager::CheckBooster() {}
void HitManager::DamageBooster() {}
void HitManager::DefenseBooster() {}

}  // namespace game
