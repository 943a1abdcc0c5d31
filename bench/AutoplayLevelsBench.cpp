// Three levels of the headless loop (fight, results, claim, reload, ads) per iteration.
#include "engine/ads/AdsSdk.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "game/bot/AutoplayLevels.h"

#include <benchmark/benchmark.h>

static void BM_AutoplayThreeLevels(benchmark::State& state) {
    engine::log::SetEnabled(false);  // the ad network logs every event
    int levels = 0;
    for (auto _ : state) {
        engine::Preferences::Get().OpenInMemory();
        game::AutoplaySettings settings;
        settings.seed = 5;
        game::PlayLevels(settings, 3, [&](const game::LevelsResult&) { ++levels; });
    }
    engine::ads::InstallSdk(nullptr);
    engine::log::SetEnabled(true);
    state.counters["levels/s"] = benchmark::Counter(levels, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutoplayThreeLevels)->Unit(benchmark::kMillisecond);
