#pragma once
// Several levels in a row, headless, with the bot: after a win it takes the reward (the
// multiplier video when a rewarded ad is ready and the seed says so) and claims, after a loss
// it retries; the game scene reloads in between exactly as it does for a player.
#include "game/bot/Autoplay.h"

#include <functional>
#include <string>

namespace game {

struct LevelsResult {
    AutoplayResult level;
    float coinsAfter = 0.0f;  // saved "Money" once the level's results are settled
    int levelAfter = 1;       // saved "Level" then
    bool tookVideo = false;
    int purchases = 0;  // characters and skins the bot bought before the fight
    int upgrades = 0;   // upgrade levels it bought then
};

/// Plays `levels` levels into the reset engine on the simulated ad network (seeded from
/// `settings.seed`), calling `onLevel` once per level. A level that makes no progress ends as
/// "timeout" and is played again; returns false when any level timed out.
bool PlayLevels(const AutoplaySettings& settings, int levels,
                const std::function<void(const LevelsResult&)>& onLevel);
/// The level's JSON line with "coinsAfter" and "levelAfter" added.
std::string ToJson(const LevelsResult& result);

}  // namespace game
