#pragma once
// A scene drawn by the game's renderer into an offscreen 1280x720 window, for the benchmarks
// that time whole frames: the engine is reset, the scene loaded, and everything torn down
// again after `run`. RINGBRAWL_BENCH_PNG=file keeps a picture of the last frame.
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlRenderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace bench {

/// A 1280x720 offscreen window, or null with the benchmark skipped.
inline std::unique_ptr<engine::Window> OpenOffscreen720p(benchmark::State& state) {
    engine::WindowOptions o;
    o.offscreen = true;
    o.width = 1280;
    o.height = 720;
    auto window = engine::Window::Open(o);
    if (!window)
        state.SkipWithError("no GL context");
    return window;
}

inline void WithOffscreenScene(
    benchmark::State& state, std::function<void(engine::Scene&)> build,
    const std::function<void(engine::Window&, engine::RenderSystem&)>& run) {
    auto window = OpenOffscreen720p(state);
    if (!window)
        return;
    auto render = std::make_unique<engine::RenderSystem>(
        *window, engine::gl::GlRenderer::Create(window->isGles()));
    engine::Engine& engine = engine::Engine::Get();
    engine.Reset(1);
    engine.AddSystem(render.get());
    engine.scenes().Register(0, "Bench", std::move(build));
    engine.scenes().LoadScene(0);
    run(*window, *render);
    state.counters["triangles"] = double(render->lastTriangles());
    state.counters["draw_calls"] = double(render->lastDrawCalls());
    if (const char* png = std::getenv("RINGBRAWL_BENCH_PNG")) {
        render->RequestScreenshot(png);
        engine.Step(1.0f / 60.0f);
    }
    engine.Reset(1);
    engine.RemoveSystem(render.get());
}

}  // namespace bench
