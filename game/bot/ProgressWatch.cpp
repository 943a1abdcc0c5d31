#include "game/bot/ProgressWatch.h"

#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/progression/PlayerHealth.h"

namespace game {

bool ProgressWatch::Look(const EnemyManager& director, const PlayerHealth* health) {
    float living = 0.0f;
    for (const EnemyStruct& slot : director.allEnemies)
        if (slot.enemyScript && slot.enemyScript->IsAlive())
            living += slot.enemyScript->health;
    const int defeated = director.TotalEnemyOnstart - director.AliveEnemyCount();
    const float taken = health ? health->damageTaken() : 0.0f;
    // The level scaling raises health once, a tenth of a second in: only a fall counts.
    const bool moved =
        first_ || living < livingHealth_ || defeated != defeated_ || taken != damageTaken_;
    first_ = false;
    livingHealth_ = living;
    defeated_ = defeated;
    damageTaken_ = taken;
    return moved;
}

}  // namespace game
