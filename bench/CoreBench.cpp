#include "engine/core/Engine.h"

#include <benchmark/benchmark.h>

static void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine::Get().Reset(1);
    for (auto _ : state)
        engine::Engine::Get().Step(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame);
