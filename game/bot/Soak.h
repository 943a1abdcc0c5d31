#pragma once
// The soak: the bot plays levels in a row while every frame of the fight is checked against
// FightInvariants. scripts/soak runs one of these per seed.
#include "game/bot/AutoplayLevels.h"
#include "game/bot/Bot.h"
#include "game/bot/FightInvariants.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace game {

struct SoakSummary {
    int levels = 0;
    int won = 0;
    int lost = 0;
    int timeouts = 0;
    uint64_t frames = 0;
    std::vector<InvariantBreak> breaks;
};

/// Plays `levels` levels from the saved state with `profile`, seeded by `seed`.
SoakSummary RunSoak(uint64_t seed, int levels, BotProfile profile,
                    const std::function<void(const LevelsResult&)>& onLevel);

}  // namespace game
