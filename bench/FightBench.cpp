// A frame of the fight: the game scene at level 1 with a ring of 8, 32 or 128 enemies taking
// turns against a player who walks a circle, its target search casting every frame (logic,
// physics, animation; nothing is drawn). A fixed 3000 frames after 120 of warm-up, so every
// roster is timed over the same stretch of the fight. The rosters come in through the
// editor-data override, as `--config` passes them.
#include "engine/core/Engine.h"
#include "engine/platform/Preferences.h"
#include "game/arena/EnemyManager.h"
#include "game/bot/Autoplay.h"
#include "game/player/CombatScript.h"
#include "game/player/MovementInput.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/GameConfig.h"
#include "game/scenes/Scenes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

void FightFrame(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    game::GameConfig config;
    std::string error;
    const std::string roster =
        std::string(RB_SOURCE_DIR) + "/bench/rosters/fight" + std::to_string(enemies) + ".json";
    if (!game::GameConfig::Load(roster, config, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    game::GameConfig::SetCurrent(config);
    engine::Preferences::Get().OpenInMemory();
    engine::Engine& engine = engine::Engine::Get();
    engine.Reset(1);
    game::RegisterScenes(engine.scenes());
    engine.scenes().LoadScene(game::kGameSceneIndex);
    engine.Step(1.0f / 60.0f);
    game::EnemyManager::Instance->StartAI();
    game::PlayerHealth::Instance->PlayerHealthOnStart();
    game::PlayerHealth::Instance->HitPoints = 1e9f;  // the fight goes on for the whole run
    auto* walk = game::CombatScript::Instance->GetComponent<game::MovementInput>();
    int frame = 0;
    // The stick turns once every four seconds: the player walks a circle.
    const auto step = [&] {
        const float a = static_cast<float>(frame++) * (6.2831853f / 240.0f);
        walk->OnMove({std::cos(a), std::sin(a)});
        engine.Step(1.0f / 60.0f);
    };
    for (int i = 0; i < 120; ++i)
        step();
    if (static_cast<int>(game::EnemyManager::Instance->allEnemies.size()) != enemies) {
        state.SkipWithError("the roster did not spawn its enemies");
        return;
    }

    std::vector<double> frameMs;
    frameMs.reserve(3000);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        frameMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(frameMs.begin(), frameMs.end());
    auto at = [&](double q) {
        return frameMs[std::min(frameMs.size() - 1, static_cast<size_t>(q * frameMs.size()))];
    };
    state.counters["median_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    engine.Reset(1);
    game::GameConfig::SetCurrent(game::GameConfig{});
}
BENCHMARK(FightFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// Level 1 played to its end by the bot, headless: game seconds simulated per wall second.
void AutoplayLevelOne(benchmark::State& state) {
    game::GameConfig::SetCurrent(game::GameConfig{});
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    int won = 0;
    for (auto _ : state) {
        engine::Preferences::Get().OpenInMemory();
        const auto t0 = std::chrono::steady_clock::now();
        const game::AutoplayResult r = game::PlayLevel({});
        const auto t1 = std::chrono::steady_clock::now();
        gameSeconds += r.gameSeconds;
        wallSeconds += std::chrono::duration<double>(t1 - t0).count();
        won += r.outcome == "won" ? 1 : 0;
    }
    state.counters["game_s_per_wall_s"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["won"] = static_cast<double>(won) / static_cast<double>(state.iterations());
    engine::Engine::Get().Reset(1);
}
BENCHMARK(AutoplayLevelOne)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
