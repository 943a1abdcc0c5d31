#pragma once
// Plays the saved level headless with the bot and reports how it went.
#include <cstdint>
#include <string>

namespace game {

struct AutoplayResult {
    int level = 1;
    std::string outcome;  // "won", "lost" or "timeout"
    double gameSeconds = 0.0;
    int enemies = 0;  // enemies defeated
    int maxCombo = 0;
    int hits = 0;
    int criticalHits = 0;
    int counters = 0;
    float damageTaken = 0.0f;
    bool finalBlow = false;
};

struct AutoplaySettings {
    uint64_t seed = 1;
    /// false: the bot never attacks (a player who only walks).
    bool attack = true;
    /// Seconds without progress (a hit, a blow taken, an enemy down) before "timeout".
    double stallSeconds = 300.0;
    float frameSeconds = 1.0f / 60.0f;
};

/// Loads the game scene (the saved level) into the reset engine and plays it to its end.
AutoplayResult PlayLevel(const AutoplaySettings& settings);
/// {"level":…,"outcome":…,…}: one line, no trailing newline.
std::string ToJson(const AutoplayResult& result);

}  // namespace game
