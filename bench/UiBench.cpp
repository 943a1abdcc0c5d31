#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

namespace ui = engine::ui;

namespace {
// A canvas of `views` views, each a panel of buttons with an image and a label: 500
// elements for 10 views of 16 buttons (1 + 16 × 3 per view, plus the views).
void BuildCanvas(int views, int buttonsPerView) {
    auto& e = engine::Engine::Get();
    e.Reset(1);
    e.scenes().Register(0, "Bench", [=](engine::Scene& s) {
        auto& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<ui::Canvas>();
        for (int v = 0; v < views; ++v) {
            auto& view = ui::CreateElement(canvas, "view", {1920, 1080});
            view.AddComponent<ui::UIView>()->name = "v" + std::to_string(v);
            view.AddComponent<ui::Image>();
            for (int b = 0; b < buttonsPerView; ++b) {
                auto& btn = ui::CreateElement(view, "button", {100, 60});
                auto& r = ui::RectOf(btn);
                r.anchorMin = r.anchorMax = {0, 0};
                r.anchoredPosition = {60.0f + 110.0f * b, 40.0f + 100.0f * v};
                btn.AddComponent<ui::Image>();
                btn.AddComponent<ui::UIButton>();
                auto& label = ui::CreateElement(btn, "label", {100, 60});
                label.AddComponent<ui::TextLabel>()->text = "Go";
            }
        }
    });
    e.scenes().LoadScene(0);
}
}  // namespace

// One pointer event against the list built this frame (the common case: several events
// in a frame, or the renderer's list reused).
static void BM_HitTest500(benchmark::State& state) {
    BuildCanvas(10, 16);
    ui::Ui().BuildDrawList();
    state.counters["draw_items"] = static_cast<double>(ui::Ui().drawList().size());
    const glm::vec2 miss{1900, 1070};  // worst case: behind everything but the first view
    for (auto _ : state)
        benchmark::DoNotOptimize(ui::Ui().HitTest(miss));
    engine::Engine::Get().Reset(1);
}
BENCHMARK(BM_HitTest500);

// What one event costs in the frame's input step: lay out the canvas, then hit-test.
static void BM_LayoutAndHitTest500(benchmark::State& state) {
    BuildCanvas(10, 16);
    const glm::vec2 p{60, 40};
    for (auto _ : state) {
        ui::Ui().BuildDrawList();
        benchmark::DoNotOptimize(ui::Ui().HitTest(p));
    }
    engine::Engine::Get().Reset(1);
}
BENCHMARK(BM_LayoutAndHitTest500)->Unit(benchmark::kMicrosecond);
