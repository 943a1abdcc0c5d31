#pragma once
// Plays the saved level headless with the bot and reports how it went.
#include "game/bot/Bot.h"

#include <cstdint>
#include <functional>
#include <string>

namespace game {

struct AutoplayResult {
    int level = 1;
    std::string outcome;  // "won", "lost", "timeout"; "unfinished" when a run stops mid-level
    double gameSeconds = 0.0;
    int enemies = 0;  // enemies defeated
    int maxCombo = 0;
    int hits = 0;
    int criticalHits = 0;
    int counters = 0;
    float damageTaken = 0.0f;
    bool finalBlow = false;
    bool saved = true;  // the disk holds what the game saved (false: a write failed)
};

struct AutoplaySettings {
    uint64_t seed = 1;
    BotProfile profile = BotProfile::Expert;
    /// Seconds without progress (a living enemy losing health, the player losing health, an
    /// enemy down) before the level ends as "timeout".
    double stallSeconds = 60.0;
    float frameSeconds = 1.0f / 60.0f;
    /// Called after every frame (the soak checks the fight here).
    std::function<void()> onFrame;
};

/// Loads the game scene (the saved level) into the reset engine and plays it to its end.
AutoplayResult PlayLevel(const AutoplaySettings& settings);
/// {"level":…,"outcome":…,…}: one line, no trailing newline.
std::string ToJson(const AutoplayResult& result);

}  // namespace game
