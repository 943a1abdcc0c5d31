// Frame cost of the GL renderer on whatever context this machine gives (llvmpipe here):
// a fight-sized scene of ten rigid-part characters in an arena, particles and a HUD, at
// 1280x720, 600 frames, reported as median and p99 from the renderer's own frame timer.
#include "bench/OffscreenScene.h"
#include "engine/platform/Window.h"
#include "engine/render/Font.h"
#include "engine/render/FrameTimer.h"
#include "engine/render/gl/GlRenderer.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>

namespace {

// Render scale as a fraction, kept at file level because the benchmark sets it once and DrawFrame
// reads it each frame. The argument is a percentage: 55 becomes 0.55.
float gScale = 1.0f;

using engine::PrimitiveShape;

// One rigid piece of a character. Offset and scale are relative to the character's root, not to
// another part, so moving one entry moves nothing else. The 17 entries below cost 170 mesh draws a
// frame for ten characters.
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

// Issues one complete frame in a fixed order: begin, camera, meshes and shadows, particles,
// FinishScene, then the HUD and EndFrame. The animation depends on t alone, so equal t values ask
// for the same picture.
void DrawFrame(engine::gl::GlRenderer& r, glm::ivec2 size, float t, const engine::Font* font,
               uint32_t fontTexture) {
    r.BeginFrame(size, gScale);
    const glm::vec3 eye{0, 7.5f, -10.5f};
    // The matrices are left-handed, so the eye at z -10.5 looks towards +z, and the NO variant
    // maps depth to -1..1 as OpenGL clip space expects. The casts matter: 1280 / 720 in integers
    // would give an aspect of 1 instead of about 1.78.
    r.SetCamera(
        glm::lookAtLH(eye, glm::vec3(0, 0.8f, 0), glm::vec3(0, 1, 0)),
        glm::perspectiveLH_NO(glm::radians(45.0f), float(size.x) / float(size.y), 0.3f, 120.0f),
        eye);
    engine::Surface ground;
    ground.color = {0.55f, 0.7f, 0.45f, 1};
    ground.outline = false;
    r.DrawMesh(PrimitiveShape::Cylinder, glm::scale(glm::mat4(1), {16, 0.05f, 16}), ground);
    engine::Surface stone;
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
        // Ten slots 36 degrees apart, turning slowly with t. Character 0 gets radius 0, so it
        // spins on the spot in the centre while the other nine circle it.
        const float a = float(c) / 10.0f * 6.2831853f + t * 0.3f;
        const float rad = c == 0 ? 0.0f : 3.5f;
        const glm::vec3 pos{std::cos(a) * rad, 0, std::sin(a) * rad};
        // Turning by -a makes local +x point away from the centre wherever the character is on its
        // orbit: at a = 90 degrees it stands at (0, 0, 3.5) and its +x maps to +z.
        const glm::mat4 root =
            glm::rotate(glm::translate(glm::mat4(1), pos), -a, glm::vec3(0, 1, 0));
        for (const Part& p : kCharacter) {
            engine::Surface s;
            s.color = p.color;
            // Thin parts go without an outline. The cut at 0.11 drops the eyes (0.1) and the
            // weapon (0.06) but keeps the forearms (0.12), so changing a part's x scale can change
            // the work measured.
            s.outline = p.scale.x > 0.11f;
            r.DrawMesh(p.shape, glm::scale(glm::translate(root, p.offset), p.scale), s);
        }
        r.DrawBlobShadow(pos, 0.7f, 0.4f);
    }
    std::vector<engine::Billboard> sparks;
    for (int i = 0; i < 40; ++i)
        sparks.push_back(
            {{std::sin(float(i) + t) * 1.5f, 1.2f + 0.02f * float(i), std::cos(float(i) * 1.3f)},
             0.25f,
             float(i),
             {1, 0.8f, 0.3f, 0.8f}});
    r.DrawBillboards(sparks, true);
    // Ends the 3D part before any HUD call. The HUD positions come from size and not from gScale,
    // so the layout is the same at both render scales.
    r.FinishScene();
    // A HUD: bars, buttons and two labels.
    r.UiRect({20, float(size.y) - 60}, {420, float(size.y) - 20}, {0.1f, 0.1f, 0.2f, 0.7f}, 14);
    r.UiRect({26, float(size.y) - 54}, {300, float(size.y) - 26}, {1, 0.3f, 0.3f, 1}, 10);
    for (int b = 0; b < 3; ++b)
        r.UiRect({float(size.x) - 140 - b * 130.0f, 30}, {float(size.x) - 30 - b * 130.0f, 140},
                 {1, 0.75f, 0.2f, 0.9f}, 55);
    // Without a font or its texture just the label is left out; the rest of the frame is still
    // drawn.
    if (font && fontTexture) {
        float x = 40;
        // One factor turns baked glyph units into 48 pixel text. Offset, size and advance must all
        // use it, or the letters would no longer fit their spacing. A bake size of 96 would give
        // 0.5.
        const float k = 48.0f / font->bakeSize();
        for (const char* ch = "COMBO x12"; *ch; ++ch) {
            const engine::Glyph* g = font->Find(uint32_t(*ch));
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

// Draws to an offscreen window and times each frame itself. The window is declared before the
// renderer, so on return the renderer is destroyed first, while the window still exists.
void BM_RenderFightFrame720p(benchmark::State& state) {
    auto window = bench::OpenOffscreen720p(state);
    if (!window)
        return;
    auto r = std::make_unique<engine::gl::GlRenderer>();
    if (!r->Init(window->isGles())) {
        state.SkipWithError("renderer did not start");
        return;
    }
    const engine::Font* font = engine::Font::Shared(engine::FindFontFile(engine::FontRole::Title));
    const uint32_t fontTexture =
        font ? r->CreateAlphaTexture(font->atlasWidth(), font->atlasHeight(), font->atlas().data())
             : 0;
    gScale = float(state.range(0)) / 100.0f;
    engine::FrameTimer timer;
    float t = 0;
    for (auto _ : state) {
        // Finish sits inside the sample so that queued GL work is counted as well as the calls
        // that issue it.
        const double start = engine::Window::Now();
        DrawFrame(*r, window->drawableSize(), t, font, fontTexture);
        r->Finish();  // offscreen there is no swap to wait on
        timer.AddSample(engine::Window::Now() - start);
        // Animation time advances by a fixed step, not by the measured time, so a slow machine
        // draws the same 600 frames as a fast one.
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

// The same budget through the whole engine: a scene of ten animated rigid-part fighters in
// an arena, drawn by the render system from its camera, stepped like the game (physics
// off, animation and particles on). The frame timer spans whole frames.
#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/HumanoidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSystem.h"
#include "game/content/BrawlerClips.h"

#include <cstdlib>

namespace {

// Callers must keep one colour per name, as each call sets the colour on the material looked up by
// that name. The fighters do so by using c % 5 for both the name and the shirt.
engine::Material* Paint(const std::string& name, glm::vec4 color) {
    engine::Material* m = engine::Material::Shared(name);
    m->SetColor(color);
    return m;
}

void BuildFightScene(engine::Scene& scene) {
    engine::SceneObject& cam = scene.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 7.0f, -10.0f});
    cam.transform().LookAt({0, 0.8f, 0});
    cam.AddComponent<engine::Camera>()->fieldOfView = 45.0f;

    engine::SceneObject& ground = scene.CreateObject("Ground");
    ground.AddComponent<engine::MeshRenderer>(
        engine::MeshShape{engine::MeshPrimitive::Cylinder, {17, 0.1f, 17}, {0, -0.2f, 0}},
        Paint("bench-ground", {0.55f, 0.72f, 0.42f, 1}));
    engine::SceneObject& ring = scene.CreateObject("Ring");
    ring.AddComponent<engine::MeshRenderer>(
        engine::MeshShape{engine::MeshPrimitive::Cylinder, {12, 0.05f, 12}, {0, -0.05f, 0}},
        Paint("bench-ring", {0.86f, 0.78f, 0.6f, 1}));
    for (int i = 0; i < 12; ++i) {
        const float a = float(i) / 12.0f * 6.2831853f;
        engine::SceneObject& post = scene.CreateObject("Post");
        post.transform().SetPosition({std::cos(a) * 7.2f, 0.7f, std::sin(a) * 7.2f});
        post.AddComponent<engine::MeshRenderer>(
            engine::MeshShape{engine::MeshPrimitive::Box, {0.6f, 1.4f, 0.6f}},
            Paint("bench-stone", {0.72f, 0.7f, 0.66f, 1}));
    }
    const glm::vec4 shirts[] = {{0.2f, 0.45f, 0.95f, 1},
                                {0.9f, 0.3f, 0.25f, 1},
                                {0.95f, 0.6f, 0.2f, 1},
                                {0.55f, 0.35f, 0.8f, 1},
                                {0.3f, 0.7f, 0.4f, 1}};
    for (int c = 0; c < 10; ++c) {
        // Enemies 1 to 9 stand 40 degrees apart. c = 9 makes a full turn and lands at angle 0,
        // which is free because the player, also at angle 0, has radius 0.
        const float a = float(c) / 9.0f * 6.2831853f;
        const float r = c == 0 ? 0.0f : 3.6f;
        engine::SceneObject& f = scene.CreateObject(c == 0 ? "Player" : "Enemy");
        f.transform().SetPosition({std::cos(a) * r, 0, std::sin(a) * r});
        // The player stands at the origin, so looking at the origin would give it no direction.
        if (c > 0)
            f.transform().LookAt({0, 0, 0});
        const engine::HumanoidProportions p;
        // The skeleton has to exist first: the body, the eyes and the club are all attached
        // through the bones it returns.
        const engine::HumanoidBones bones = engine::BuildHumanoid(f, p);
        engine::AddHumanoidBody(f, bones, p,
                                Paint("bench-skin" + std::to_string(c % 5), shirts[c % 5]),
                                Paint("bench-trousers", {0.22f, 0.22f, 0.3f, 1}));
        engine::SceneObject* head = bones[engine::HumanBone::Head];
        // The eyes are children of the head bone, so they follow its animation; side mirrors them
        // to x -0.06 and +0.06.
        for (float side : {-1.0f, 1.0f}) {
            engine::SceneObject& eye = head->CreateChild("Eye");
            eye.AddComponent<engine::MeshRenderer>(
                engine::MeshShape{engine::MeshPrimitive::Sphere,
                                  {0.07f, 0.09f, 0.04f},
                                  {0.06f * side, p.headRadius * 1.1f, p.headRadius * 0.9f}},
                Paint("bench-eye", {1, 1, 1, 1}));
        }
        // The club hangs from the lower right arm, shifted down by that arm's length, and the 90
        // degree turn about x lays its long y axis along z.
        engine::SceneObject& weapon = bones[engine::HumanBone::LowerArmR]->CreateChild("Club");
        weapon.AddComponent<engine::MeshRenderer>(
            engine::MeshShape{engine::MeshPrimitive::Cylinder,
                              {0.07f, 0.35f, 0.07f},
                              {0, -p.lowerArmLength, 0.2f},
                              engine::EulerToQuat({90, 0, 0})},
            Paint("bench-wood", {0.55f, 0.36f, 0.2f, 1}));
        auto* anim = f.AddComponent<engine::Animator>(c == 0 ? &game::brawler::PlayerController()
                                                             : &game::brawler::EnemyController());
        // Odd enemies get 1 and even ones -1, so five strafe one way and four the other.
        if (c > 0) {
            anim->SetBool("Strafe", true);
            anim->SetFloat("StrafeDirection", c % 2 ? 1.0f : -1.0f);
        }
    }
    engine::SceneObject& sparks = scene.CreateObject("Sparks");
    sparks.transform().SetPosition({0, 1.2f, 0});
    auto* ps = sparks.AddComponent<engine::ParticleSystem>();
    ps->looping = true;
    ps->playOnAwake = true;
    ps->rateOverTime = 60;
    ps->additive = true;
    ps->startColor = {1, 0.8f, 0.3f, 1};
}

void BM_RenderSystemFight720p(benchmark::State& state) {
    bench::WithOffscreenScene(state, BuildFightScene,
                              [&](engine::Window& window, engine::RenderSystem& render) {
                                  // Five frames run before the timed loop, so first-frame work
                                  // stays out of the benchmark's own time.
                                  engine::Engine::Get().StepFrames(5);
                                  for (auto _ : state) {
                                      engine::Engine::Get().Step(1.0f / 60.0f);
                                      window.Present();
                                  }
                                  // These figures come from the render system's timer, not from
                                  // samples taken in this loop.
                                  const auto& t = render.frameTimer();
                                  state.counters["median_ms"] = t.Median() * 1000.0;
                                  state.counters["p99_ms"] = t.Quantile(0.99) * 1000.0;
                              });
}
BENCHMARK(BM_RenderSystemFight720p)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
