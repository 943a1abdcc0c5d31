// Frame cost of the game's own fight at 1280x720 on whatever GL this machine gives: the
// built game scene, Play pressed, the director's turns against a player who stands (wind-ups
// and strikes), and a blow landed every third of a second (hit effects, damage numbers).
// 600 frames after the start, each timed whole (the step and its drawing), median and p99.
#include "bench/OffscreenScene.h"
#include "engine/ads/SimulatedAds.h"
#include "engine/platform/Preferences.h"
#include "engine/render/FrameTimer.h"
#include "engine/ui/UIView.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/player/CombatScript.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/GameScene.h"
#include "game/shell/MainMenu.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_GameFight720p(benchmark::State& state) {
    engine::Preferences::Get().OpenInMemory();
    // No privacy question and no ad that fills: nothing stands over the fight.
    engine::ads::SimulatedAdsConfig ads;
    ads.askPrivacy = false;
    ads.fillRate = 0.0f;
    engine::ads::InstallSdk(std::make_unique<engine::ads::SimulatedAds>(ads));
    bench::WithOffscreenScene(
        state, [](engine::Scene& s) { game::BuildGameScene(s); },
        [&](engine::Window& window, engine::RenderSystem&) {
            engine::Engine& engine = engine::Engine::Get();
            engine.StepFrames(80, 1.0f / 60.0f);  // the black screen lifts
            game::MainMenu::Instance->Play(engine::ui::UIView::GetViews("Menu", "Game").front());
            engine.StepFrames(30, 1.0f / 60.0f);
            game::PlayerHealth::Instance->HitPoints = 1e6f;  // the player stands the whole run
            const game::EnemyManager* director = game::EnemyManager::Instance;
            engine::FrameTimer timer;  // the fight's frames only, not the menu's before them
            int frame = 0;
            for (auto _ : state) {
                const double start = engine::Window::Now();
                if (++frame % 20 == 0 && !director->allEnemies.empty()) {
                    const size_t i = static_cast<size_t>(frame / 20) % director->allEnemies.size();
                    game::EnemyScript* e = director->allEnemies[i].enemyScript;
                    if (e->IsAlive()) {
                        e->health = 1e6f;
                        game::CombatScript::Instance->OnHit.Invoke(e);
                    }
                }
                engine.Step(1.0f / 60.0f);
                window.Present();
                timer.AddSample(engine::Window::Now() - start);
            }
            state.counters["median_ms"] = timer.Median() * 1000.0;
            state.counters["p99_ms"] = timer.Quantile(0.99) * 1000.0;
        });
    engine::ads::InstallSdk(nullptr);
}
BENCHMARK(BM_GameFight720p)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
