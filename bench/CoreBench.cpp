// Cost of one frame with many routines and delayed actions waiting.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "game/foundation/WaitExtension.h"

#include <benchmark/benchmark.h>

namespace {

// Owner of the waiting work. Its constructor registers "Fire" so that Invoke can find the action
// by name. Nothing here sets flag, so Polling stays suspended and its condition remains to be
// checked, while Long waits on time alone.
struct Waiter : engine::Component {
    int fired = 0;
    bool flag = false;
    Waiter() {
        RegisterOperation("Fire", [this] { ++fired; });
    }
    engine::Routine Long() {
        for (;;)
            co_await engine::WaitForSeconds{1e6f};
    }
    engine::Routine Polling() {
        co_await engine::WaitUntil{[this] { return flag; }};
    }
};

// Selects what each of the n slots holds: TimedWaits pairs Long with a WaitExtension delay,
// PolledWaits pairs Polling with the same delay, and NamedCalls pairs Long with an Invoke by name.
enum class Kind { TimedWaits, PolledWaits, NamedCalls };

// `n` waiting routines plus `n` pending delayed actions (WaitExtension), spread over owners
// the way a scene spreads them (a few per component).
std::vector<Waiter*> Populate(int n, Kind kind) {
    engine::Engine& e = engine::Engine::Get();
    e.Reset(1);
    e.scenes().Register(0, "bench", [](engine::Scene&) {});
    e.scenes().LoadScene(0);
    engine::Scene& scene = *e.scenes().ActiveScene();
    std::vector<Waiter*> owners;
    const int perOwner = 4;
    // Rounds up so that a remainder still gets an owner: 1000 slots need 250 owners, and 10 would
    // need 3, the last holding two.
    for (int i = 0; i < (n + perOwner - 1) / perOwner; ++i)
        owners.push_back(scene.CreateObject("w").AddComponent<Waiter>());
    for (int i = 0; i < n; ++i) {
        Waiter* w = owners[static_cast<size_t>(i / perOwner)];
        if (kind == Kind::PolledWaits)
            w->StartRoutine(w->Polling());
        else
            w->StartRoutine(w->Long());
        if (kind == Kind::NamedCalls)
            w->Invoke("Fire", 1e6f);
        else
            game::WaitExtension::Wait(w, 1e6f, [w] { ++w->fired; });
    }
    // Takes one step before timing starts, so the first frame after all this work is queued is not
    // measured. The delays of 1e6 seconds stay far from due.
    e.Step(1.0f / 60);
    return owners;
}

// Shared body of the three benchmarks below; populating stays outside the timed loop. The counter
// shows 2 * n because each slot holds a routine and a delayed action, whereas the complexity fit
// is made against n.
void Frame(benchmark::State& state, Kind kind) {
    const int n = static_cast<int>(state.range(0));
    Populate(n, kind);
    for (auto _ : state)
        engine::Engine::Get().Step(1.0f / 60);
    state.counters["waiting"] = static_cast<double>(2 * n);
    state.SetComplexityN(n);
    engine::Engine::Get().Reset(1);
}

void BM_FrameWithTimedWaits(benchmark::State& state) {
    Frame(state, Kind::TimedWaits);
}
void BM_FrameWithPolledWaits(benchmark::State& state) {
    Frame(state, Kind::PolledWaits);
}
void BM_FrameWithNamedCalls(benchmark::State& state) {
    Frame(state, Kind::NamedCalls);
}

// n routines and n delayed actions: 1,000 to 100,000 each.
BENCHMARK(BM_FrameWithTimedWaits)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithPolledWaits)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithNamedCalls)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// The baseline to hold the other results against: the same step, with no waiters populated.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine::Get().Reset(1);
    for (auto _ : state)
        engine::Engine::Get().Step(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame);

}  // namespace
