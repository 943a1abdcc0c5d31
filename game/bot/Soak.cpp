/*
 * Plays a run of levels with the bot and returns their outcomes, the frame count and the rule
 * breaks in one summary. Two callbacks share the locals by reference: the frame hook numbers the
 * scenes and feeds the checker, and the level callback sorts results.
 */
#include "game/bot/Soak.h"

#include "engine/core/Time.h"
#include "game/arena/EnemyManager.h"
#include "game/player/CombatScript.h"

namespace game {

SoakSummary RunSoak(uint64_t seed, int levels, BotProfile profile,
                    const std::function<void(const LevelsResult&)>& onLevel) {
    SoakSummary summary;
    FightInvariants invariants;
    const EnemyManager* director = nullptr;
    int scene = 0;
    double levelStart = 0.0;
    AutoplaySettings settings;
    settings.seed = seed;
    settings.profile = profile;
    settings.onFrame = [&] {
        ++summary.frames;
        if (EnemyManager::Instance != director) {
            director = EnemyManager::Instance;
            ++scene;
            levelStart = engine::Time::time;
        }
        // An empty list also has no one alive, so it must not pass for a win before the enemies
        // are out.
        const bool won =
            director && !director->allEnemies.empty() && director->AliveEnemyCount() == 0;
        const bool lost = CombatScript::Instance && CombatScript::Instance->KO;
        invariants.Check(ReadFightFrame(scene, engine::Time::time - levelStart, won || lost));
    };
    PlayLevels(settings, levels, [&](const LevelsResult& r) {
        ++summary.levels;
        if (r.level.outcome == "won")
            ++summary.won;
        else if (r.level.outcome == "lost")
            ++summary.lost;
        else {
            // Every outcome other than won or lost lands here and is also filed as a break.
            ++summary.timeouts;
            invariants.LevelTimedOut(r.level.level,
                                     static_cast<uint64_t>(engine::Time::frameCount));
        }
        onLevel(r);
    });
    // Copied after the run, so a timeout in the last level is included.
    summary.breaks = invariants.breaks();
    return summary;
}

}  // namespace game
