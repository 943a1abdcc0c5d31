// SaveSystem on the real store: loads come from memory, saves are durable commits.
#include "engine/platform/Preferences.h"
#include "game/foundation/SaveSystem.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

// Points the global preferences store at a fresh temporary folder for one benchmark and undoes
// that on scope exit. It must outlive every save and load of the run.
struct BenchFolder {
    std::filesystem::path path;
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ringbrawl-bench-XXXXXX");
        path = mkdtemp(pattern.data());
        engine::Preferences::Get().Open(path);
    }
    ~BenchFolder() {
        // The store leaves the folder first, so that it is no longer using the files when they are
        // deleted.
        engine::Preferences::Get().OpenInMemory();
        std::filesystem::remove_all(path);
    }
};

void BM_SaveSystemLoadPresentKey(benchmark::State& state) {
    BenchFolder folder;
    for (int i = 0; i < 200; ++i)
        game::SaveSystem::Save("Player" + std::to_string(i), i % 2 == 0);
    game::SaveSystem::Save("Level", 12);
    game::SaveSystem::Save("Money", 250.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::SaveSystem::Load("Level", 1));
        benchmark::DoNotOptimize(game::SaveSystem::Load("Money", 0.0f));
    }
    // Each pass makes two loads, so the reported rate is per load.
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_SaveSystemLoadPresentKey);

// Each save is its own synced transaction; the distribution matters more than the mean.
void BM_SaveSystemSave(benchmark::State& state) {
    BenchFolder folder;
    std::vector<double> micros;
    float money = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The amount grows with each pass, so no save repeats the value already stored.
        game::SaveSystem::Save("Money", money += 1.0f);
        const auto t1 = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    // Picks a sample by rank, rounding down, so micros must be sorted and not empty: with 1000
    // samples, 0.99 gives 989.01 and thus index 989.
    auto at = [&](double q) { return micros[static_cast<size_t>(q * (micros.size() - 1))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
}
BENCHMARK(BM_SaveSystemSave)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
