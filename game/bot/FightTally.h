#pragma once
// Counts what the player's fighter did in one level (hits, critical hits, counters, the final
// blow) by listening to its combat events; the bot and the level watch both report from it.
#include "engine/core/Event.h"

namespace game {

class CombatScript;

/// What was seen of one level.
struct BotStats {
    int hits = 0;
    int criticalHits = 0;
    int counters = 0;
    bool finalBlow = false;
};

class FightTally {
public:
    FightTally() = default;
    FightTally(const FightTally&) = delete;
    FightTally& operator=(const FightTally&) = delete;

    /// Starts listening to `combat` (once; later calls do nothing).
    void Bind(CombatScript& combat);
    bool bound() const { return bound_; }
    const BotStats& stats() const { return stats_; }

private:
    bool bound_ = false;
    // The player outlives a tally only between levels: it lets go when it goes.
    engine::ScopedConnection hits_;
    engine::ScopedConnection counters_;
    BotStats stats_;
};

}  // namespace game
