/*
 * Adds to one level's BotStats from inside the fighter's hit and counter events, once Bind has
 * attached the listeners.
 */
#include "game/bot/FightTally.h"

#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"

namespace game {

void FightTally::Bind(CombatScript& combat) {
    // A second pair of listeners would count each blow twice.
    if (bound_)
        return;
    CombatScript* c = &combat;
    hits_ = combat.OnHit.AddListener([this, c](EnemyScript*) {
        ++stats_.hits;
        if (HitManager::Instance && HitManager::Instance->CriticalDamage)
            ++stats_.criticalHits;
        if (c->LastHit)
            stats_.finalBlow = true;
    });
    counters_ = combat.OnCounterAttack.AddListener([this](EnemyScript*) { ++stats_.counters; });
    bound_ = true;
}

}  // namespace game
