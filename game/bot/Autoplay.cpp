#include "game/bot/Autoplay.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/LevelProgress.h"
#include "game/bot/Bot.h"
#include "game/bot/ProgressWatch.h"
#include "game/player/CombatScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/Scenes.h"

#include <fmt/format.h>

namespace game {

AutoplayResult PlayLevel(const AutoplaySettings& settings) {
    engine::Engine& engine = engine::Engine::Get();
    engine.Reset(settings.seed);
    RegisterScenes(engine.scenes());
    engine.scenes().LoadScene(kGameSceneIndex);

    AutoplayResult result;
    Bot bot(settings.profile, settings.seed);
    bool won = false;
    bool wonBound = false;
    double lastProgress = 0.0;
    ProgressWatch progress;
    while (true) {
        bot.Tick();
        engine.Step(settings.frameSeconds);
        EnemyManager* director = EnemyManager::Instance;
        CombatScript* combat = CombatScript::Instance;
        // Game time may stand still (a frozen offer); the stall clock runs on real frames.
        const double now = engine::Time::unscaledTime;
        if (!director || !combat || !bot.started()) {
            if (now - lastProgress < settings.stallSeconds)
                continue;
            result.outcome = "timeout";
            result.gameSeconds = engine::Time::time;
            return result;
        }
        if (!wonBound) {
            director->OnLevelWon.AddListener([&won] { won = true; }, &won);
            wonBound = true;
        }
        if (progress.Look(*director, PlayerHealth::Instance))
            lastProgress = now;
        const int defeated = progress.defeated();
        const float damage = PlayerHealth::Instance ? PlayerHealth::Instance->damageTaken() : 0.0f;
        if (won)
            result.outcome = "won";
        else if (combat->KO)
            result.outcome = "lost";
        else if (now - lastProgress >= settings.stallSeconds)
            result.outcome = "timeout";
        else
            continue;
        result.level = LevelProgress::Instance ? LevelProgress::Instance->CurrentLevel : 1;
        result.gameSeconds = engine::Time::time;
        result.enemies = defeated;
        result.maxCombo = HitManager::Instance ? HitManager::Instance->MaxCombo : 0;
        result.hits = bot.stats().hits;
        result.criticalHits = bot.stats().criticalHits;
        result.counters = bot.stats().counters;
        result.damageTaken = damage;
        result.finalBlow = bot.stats().finalBlow;
        director->OnLevelWon.RemoveListenersOf(&won);
        return result;
    }
}

std::string ToJson(const AutoplayResult& r) {
    return fmt::format(
        "{{\"level\":{},\"outcome\":\"{}\",\"gameSeconds\":{:.2f},\"enemies\":{},"
        "\"maxCombo\":{},\"hits\":{},\"criticalHits\":{},\"counters\":{},"
        "\"damageTaken\":{:.2f},\"finalBlow\":{},\"saved\":{}}}",
        r.level, r.outcome, r.gameSeconds, r.enemies, r.maxCombo, r.hits, r.criticalHits,
        r.counters, r.damageTaken, r.finalBlow ? "true" : "false", r.saved ? "true" : "false");
}

}  // namespace game
