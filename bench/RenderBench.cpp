// Frame cost of the GL renderer on whatever context this machine gives (llvmpipe here):
// a fight-sized scene of ten rigid-part characters in an arena, particles and a HUD, at
// 1280x720, 600 frames, reported as median and p99 from the renderer's own frame timer.
#include "engine/platform/Window.h"
#include "engine/render/gl/Font.h"
#include "engine/render/gl/FrameTimer.h"
#include "engine/render/gl/GlRenderer.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

namespace {

float gScale = 1.0f;

using engine::gl::PrimitiveShape;

struct Part {
    PrimitiveShape shape;
    glm::vec3 offset, scale;
    glm::vec4 color;
};

// About the part count of a character: body, head, eyes, two-segment limbs, hands, feet,
// a weapon.
const Part kCharacter[] = {
    {PrimitiveShape::Capsule, {0, 1.05f, 0}, {0.55f, 0.35f, 0.4f}, {0.9f, 0.4f, 0.3f, 1}},
    {PrimitiveShape::Sphere, {0, 1.7f, 0}, {0.5f, 0.5f, 0.5f}, {0.95f, 0.8f, 0.65f, 1}},
    {PrimitiveShape::Sphere, {0.1f, 1.75f, -0.22f}, {0.1f, 0.12f, 0.05f}, {1, 1, 1, 1}},
    {PrimitiveShape::Sphere, {-0.1f, 1.75f, -0.22f}, {0.1f, 0.12f, 0.05f}, {1, 1, 1, 1}},
    {PrimitiveShape::Capsule, {0.35f, 1.2f, 0}, {0.14f, 0.18f, 0.14f}, {0.9f, 0.4f, 0.3f, 1}},
    {PrimitiveShape::Capsule, {-0.35f, 1.2f, 0}, {0.14f, 0.18f, 0.14f}, {0.9f, 0.4f, 0.3f, 1}},
    {PrimitiveShape::Capsule, {0.38f, 0.85f, 0}, {0.12f, 0.16f, 0.12f}, {0.95f, 0.8f, 0.65f, 1}},
    {PrimitiveShape::Capsule, {-0.38f, 0.85f, 0}, {0.12f, 0.16f, 0.12f}, {0.95f, 0.8f, 0.65f, 1}},
    {PrimitiveShape::Sphere, {0.38f, 0.62f, 0}, {0.16f, 0.16f, 0.16f}, {0.95f, 0.8f, 0.65f, 1}},
    {PrimitiveShape::Sphere, {-0.38f, 0.62f, 0}, {0.16f, 0.16f, 0.16f}, {0.95f, 0.8f, 0.65f, 1}},
    {PrimitiveShape::Capsule, {0.15f, 0.55f, 0}, {0.16f, 0.2f, 0.16f}, {0.2f, 0.25f, 0.45f, 1}},
    {PrimitiveShape::Capsule, {-0.15f, 0.55f, 0}, {0.16f, 0.2f, 0.16f}, {0.2f, 0.25f, 0.45f, 1}},
    {PrimitiveShape::Capsule, {0.15f, 0.2f, 0}, {0.14f, 0.17f, 0.14f}, {0.2f, 0.25f, 0.45f, 1}},
    {PrimitiveShape::Capsule, {-0.15f, 0.2f, 0}, {0.14f, 0.17f, 0.14f}, {0.2f, 0.25f, 0.45f, 1}},
    {PrimitiveShape::Box, {0.15f, 0.05f, -0.05f}, {0.16f, 0.1f, 0.28f}, {0.3f, 0.2f, 0.15f, 1}},
    {PrimitiveShape::Box, {-0.15f, 0.05f, -0.05f}, {0.16f, 0.1f, 0.28f}, {0.3f, 0.2f, 0.15f, 1}},
    {PrimitiveShape::Cylinder, {0.5f, 0.9f, -0.3f}, {0.06f, 0.45f, 0.06f}, {0.5f, 0.35f, 0.2f, 1}},
};

void DrawFrame(engine::gl::GlRenderer& r, glm::ivec2 size, float t, const engine::gl::Font* font,
               uint32_t fontTexture) {
    r.BeginFrame(size, gScale);
    const glm::vec3 eye{0, 7.5f, -10.5f};
    r.SetCamera(
        glm::lookAtLH(eye, glm::vec3(0, 0.8f, 0), glm::vec3(0, 1, 0)),
        glm::perspectiveLH_NO(glm::radians(45.0f), float(size.x) / float(size.y), 0.3f, 120.0f),
        eye);
    engine::gl::Surface ground;
    ground.color = {0.55f, 0.7f, 0.45f, 1};
    ground.outline = false;
    r.DrawMesh(PrimitiveShape::Cylinder, glm::scale(glm::mat4(1), {16, 0.05f, 16}), ground);
    engine::gl::Surface stone;
    stone.color = {0.7f, 0.68f, 0.62f, 1};
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) / 12.0f * 6.2831853f;
        r.DrawMesh(
            PrimitiveShape::Box,
            glm::scale(glm::translate(glm::mat4(1), {std::cos(a) * 7.5f, 0.6f, std::sin(a) * 7.5f}),
                       {0.8f, 1.2f, 0.8f}),
            stone);
    }
    for (int c = 0; c < 10; ++c) {
        const float a = float(c) / 10.0f * 6.2831853f + t * 0.3f;
        const float rad = c == 0 ? 0.0f : 3.5f;
        const glm::vec3 pos{std::cos(a) * rad, 0, std::sin(a) * rad};
        const glm::mat4 root =
            glm::rotate(glm::translate(glm::mat4(1), pos), -a, glm::vec3(0, 1, 0));
        for (const Part& p : kCharacter) {
            engine::gl::Surface s;
            s.color = p.color;
            s.outline = p.scale.x > 0.11f;
            r.DrawMesh(p.shape, glm::scale(glm::translate(root, p.offset), p.scale), s);
        }
        r.DrawBlobShadow(pos, 0.7f, 0.4f);
    }
    std::vector<engine::gl::Billboard> sparks;
    for (int i = 0; i < 40; ++i)
        sparks.push_back(
            {{std::sin(float(i) + t) * 1.5f, 1.2f + 0.02f * float(i), std::cos(float(i) * 1.3f)},
             0.25f,
             float(i),
             {1, 0.8f, 0.3f, 0.8f}});
    r.DrawBillboards(sparks, true);
    r.FinishScene();
    // A HUD: bars, buttons and two labels.
    r.UiRect({20, float(size.y) - 60}, {420, float(size.y) - 20}, {0.1f, 0.1f, 0.2f, 0.7f}, 14);
    r.UiRect({26, float(size.y) - 54}, {300, float(size.y) - 26}, {1, 0.3f, 0.3f, 1}, 10);
    for (int b = 0; b < 3; ++b)
        r.UiRect({float(size.x) - 140 - b * 130.0f, 30}, {float(size.x) - 30 - b * 130.0f, 140},
                 {1, 0.75f, 0.2f, 0.9f}, 55);
    if (font && fontTexture) {
        float x = 40;
        const float k = 48.0f / font->bakeSize();
        for (const char* ch = "COMBO x12"; *ch; ++ch) {
            const engine::gl::Glyph* g = font->Find(uint32_t(*ch));
            const glm::vec2 mn{x + g->offset.x * k, 300 + g->offset.y * k};
            const glm::vec2 mx = mn + g->size * k;
            r.UiQuad({mn, {mx.x, mn.y}, mx, {mn.x, mx.y}},
                     {g->uvMin, glm::vec2{g->uvMax.x, g->uvMin.y}, g->uvMax,
                      glm::vec2{g->uvMin.x, g->uvMax.y}},
                     {1, 1, 1, 1}, fontTexture, 0, 2);
            x += g->advance * k;
        }
    }
    r.EndFrame();
}

void BM_RenderFightFrame720p(benchmark::State& state) {
    engine::WindowOptions o;
    o.offscreen = true;
    o.width = 1280;
    o.height = 720;
    auto window = engine::Window::Open(o);
    if (!window) {
        state.SkipWithError("no GL context");
        return;
    }
    auto r = std::make_unique<engine::gl::GlRenderer>();
    if (!r->Init(window->isGles())) {
        state.SkipWithError("renderer did not start");
        return;
    }
    const engine::gl::Font* font =
        engine::gl::Font::Shared(engine::gl::FindFontFile(engine::gl::FontRole::Title));
    const uint32_t fontTexture =
        font ? r->CreateAlphaTexture(font->atlasWidth(), font->atlasHeight(), font->atlas().data())
             : 0;
    gScale = float(state.range(0)) / 100.0f;
    engine::gl::FrameTimer timer;
    float t = 0;
    for (auto _ : state) {
        const double start = engine::Window::Now();
        DrawFrame(*r, window->drawableSize(), t, font, fontTexture);
        window->Present();  // finishes the GL work offscreen
        timer.AddSample(engine::Window::Now() - start);
        t += 1.0f / 60.0f;
    }
    state.counters["median_ms"] = timer.Median() * 1000.0;
    state.counters["p99_ms"] = timer.Quantile(0.99) * 1000.0;
    state.counters["triangles"] = double(r->stats().triangles);
    state.counters["draw_calls"] = double(r->stats().drawCalls);
    r->DeleteTexture(fontTexture);
}
// Argument: the render scale in percent (the settings slider's range is 10 to 100).
BENCHMARK(BM_RenderFightFrame720p)
    ->Arg(100)
    ->Arg(55)
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace
