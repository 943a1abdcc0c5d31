/*
 * Runs one level as a frame loop on a freshly reset engine. In each pass the bot acts, the engine
 * steps, the optional callback runs, and then the watch decides whether the level has ended; its
 * result is the only way out of the loop.
 */
#include "game/bot/Autoplay.h"

#include "engine/core/Engine.h"
#include "engine/platform/FrameSaves.h"
#include "game/bot/Bot.h"
#include "game/bot/LevelWatch.h"
#include "game/scenes/Scenes.h"

#include <fmt/format.h>

namespace game {

AutoplayResult PlayLevel(const AutoplaySettings& settings) {
    engine::Engine& engine = engine::Engine::Get();
    engine.Reset(settings.seed);
    RegisterScenes(engine.scenes());
    {
        engine::FrameSaves saves;  // the defaults its objects write back, in one commit
        engine.scenes().LoadScene(kGameSceneIndex);
    }

    Bot bot(settings.profile, settings.seed);
    LevelWatch watch(settings.stallSeconds);
    while (true) {
        bot.Tick();
        {
            // Scoped to the step, so the guard has ended before the callback and the watch run.
            engine::FrameSaves saves;
            engine.Step(settings.frameSeconds);
        }
        if (settings.onFrame)
            settings.onFrame();
        if (std::optional<AutoplayResult> result = watch.AfterFrame())
            return *result;
    }
}

std::string ToJson(const AutoplayResult& r) {
    // Doubled braces print as single ones. The outcome is written unescaped, so it must hold no
    // quotes or backslashes.
    return fmt::format(
        "{{\"level\":{},\"outcome\":\"{}\",\"gameSeconds\":{:.2f},\"enemies\":{},"
        "\"maxCombo\":{},\"hits\":{},\"criticalHits\":{},\"counters\":{},"
        "\"damageTaken\":{:.2f},\"finalBlow\":{},\"saved\":{}}}",
        r.level, r.outcome, r.gameSeconds, r.enemies, r.maxCombo, r.hits, r.criticalHits,
        r.counters, r.damageTaken, r.finalBlow ? "true" : "false", r.saved ? "true" : "false");
}

}  // namespace game
