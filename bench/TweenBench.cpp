#include "engine/core/Engine.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace tw = engine::tween;

// One scheduler step with N live float tweens (out-quad, getter and setter as the helpers
// build them). Long, looping tweens so none ends while measuring.
static void BM_TweenStep(benchmark::State& state) {
    engine::Engine::Get().Reset(1);
    const int n = static_cast<int>(state.range(0));
    std::vector<float> values(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        tw::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 5.0f + 0.001f * i)
            .SetLoops(-1, tw::LoopType::Yoyo);
    }
    for (auto _ : state) {
        tw::Scheduler().Step(1.0f / 60, 1.0f / 60);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetComplexityN(n);
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    engine::Engine::Get().Reset(1);
}
BENCHMARK(BM_TweenStep)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// Starting and completing short tweens every frame: the churn of pops and counters.
static void BM_TweenChurn(benchmark::State& state) {
    engine::Engine::Get().Reset(1);
    float sink = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            tw::Value(0.0f, 1.0f, 0.0f, [&sink](float x) { sink += x; });
        tw::Scheduler().Step(1.0f / 60, 1.0f / 60);
    }
    benchmark::DoNotOptimize(sink);
    engine::Engine::Get().Reset(1);
}
BENCHMARK(BM_TweenChurn)->Unit(benchmark::kMicrosecond);
