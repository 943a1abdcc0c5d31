#include "game/bot/FightTally.h"

#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"

namespace game {

FightTally::~FightTally() {
    if (CombatScript* combat = CombatScript::Instance) {
        combat->OnHit.RemoveListenersOf(this);
        combat->OnCounterAttack.RemoveListenersOf(this);
    }
}

void FightTally::Bind(CombatScript& combat) {
    if (bound_)
        return;
    CombatScript* c = &combat;
    combat.OnHit.AddListener(
        [this, c](EnemyScript*) {
            ++stats_.hits;
            if (HitManager::Instance && HitManager::Instance->CriticalDamage)
                ++stats_.criticalHits;
            if (c->LastHit)
                stats_.finalBlow = true;
        },
        this);
    combat.OnCounterAttack.AddListener([this](EnemyScript*) { ++stats_.counters; }, this);
    bound_ = true;
}

}  // namespace game
