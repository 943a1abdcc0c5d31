/*
 * Runs the GL side of a frame. The setters and Draw calls between BeginFrame and FinishScene store
 * state or fill the mesh and effect batches; FinishScene then issues the 3D passes into an
 * offscreen target or the window, and EndFrame flushes the UI batch over the result. The passes
 * hand GL state to one another (bound framebuffer, viewport, depth and cull flags), so their order
 * matters. The context must stay current from Init through the destructor.
 */
#include "engine/render/gl/GlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/gl/GlCompute.h"
#include "engine/render/gl/Shader.h"
#include "engine/render/gl/detail/FxBatch.h"
#include "engine/render/gl/detail/GlTextures.h"
#include "engine/render/gl/detail/MeshBatch.h"
#include "engine/render/gl/detail/Shaders.h"  // generated from engine/render/gl/shaders/
#include "engine/render/gl/detail/UiBatch.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include "engine/render/gl/GlApi.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace engine::gl {

GlRenderer::GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(bool gles) {
    // A context that is not desktop GL selects the GLES path even when the caller passes false.
    gles = gles || !IsDesktopContext();
    RB_LOG_INFO("render: {} {} on {}", gles ? "OpenGL ES" : "OpenGL",
                reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->Init(gles))
        return nullptr;
    // RINGBRAWL_NO_COMPUTE=1 gives a desktop the path of phones and browsers without compute.
    const char* noCompute = std::getenv("RINGBRAWL_NO_COMPUTE");
    // The value 1 alone turns compute off; with 0 or true in the variable it stays allowed.
    const bool allowCompute = !noCompute || std::string_view(noCompute) != "1";
    renderer->compute_ = GlComputeDevice::Create(gles, ContextVersion(), allowCompute);
    if (renderer->compute_) {
        ComputeDevice::Install(renderer->compute_.get());
        GlRenderer* r = renderer.get();
        // The hook holds a plain pointer to the renderer. Returning the unique_ptr does not move
        // the object itself, so the pointer stays valid for the renderer's life. Without compute
        // the hook stays unset and FinishScene skips it.
        r->onOpaqueDrawn = [r] { r->compute_->FlushDraws(*r); };
    }
    return renderer;
}

GlRenderer::~GlRenderer() {
    // The hook reaches into compute_, so it goes first. GL ignores the name 0 in the deletes
    // below, so a renderer whose Init stopped early can pass through here too. sky_ is released
    // with the members after this body and still needs the context.
    onOpaqueDrawn = nullptr;
    compute_.reset();
    meshes_.reset();
    fx_.reset();
    ui_.reset();
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteTextures(1, &white_);
    glDeleteFramebuffers(1, &sceneFbo_);
    glDeleteTextures(1, &sceneColor_);
    glDeleteRenderbuffers(1, &sceneDepth_);
}

bool GlRenderer::Init(bool gles) {
    gles_ = gles;
    meshes_ = std::make_unique<MeshBatch>();
    fx_ = std::make_unique<FxBatch>();
    ui_ = std::make_unique<UiBatch>();
    sky_ = std::make_unique<Shader>();
    if (!meshes_->Init(gles))
        return false;
    // Filtered and clamped like the pictures: on one pixel it samples the same, and llvmpipe
    // then shares one compiled variant of the UI shader between them (a cold start compiles
    // each sampler state it meets).
    const uint8_t whitePx[4] = {255, 255, 255, 255};
    white_ = CreateTexture(1, 1, whitePx, true, false);
    if (!fx_->Init(gles) || !ui_->Init(gles) ||
        !sky_->Build("sky", shaders::kSkyVert, shaders::kSkyFrag, gles))
        return false;
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(0);
    // glGetError returns errors recorded earlier and not yet read, so one left pending by code
    // before Init also gives false.
    return glGetError() == GL_NO_ERROR;
}

uint32_t GlRenderer::CreateTexture(int width, int height, const uint8_t* rgba, bool smooth,
                                   bool repeat) {
    return UploadRgbaTexture(width, height, rgba, smooth, repeat);
}

uint32_t GlRenderer::CreateAlphaTexture(int width, int height, const uint8_t* alpha) {
    return UploadAlphaTexture(width, height, alpha);
}

void GlRenderer::DeleteTexture(uint32_t texture) {
    // UiTriangles puts white_ in place of texture 0 for as long as the renderer lives, so a caller
    // that got its name from whiteTexture() must not be able to delete it.
    if (texture && texture != white_)
        glDeleteTextures(1, &texture);
}

void GlRenderer::BeginFrame(glm::ivec2 screen, float renderScale) {
    // The first frame (the loading screen) needs only the sky and the UI, built at start;
    // each later frame builds one of the other programs until none waits.
    if (framesBegun_++ > 0 && !meshes_->BuildDeferred())
        fx_->BuildDeferred();
    screen_ = glm::max(screen, glm::ivec2(1));
    renderScale = std::clamp(renderScale, 0.1f, 1.0f);
    // Adding 0.5 before the cast rounds to the nearest pixel: 1365 x 768 at 0.5 gives 683 x 384. A
    // side of 4 pixels at 0.1 comes to 0.9, is cut to 0, and the outer max raises it to 1.
    sceneSize_ = glm::max(glm::ivec2(glm::vec2(screen_) * renderScale + 0.5f), glm::ivec2(1));
    // Compares sizes, not the scale: a scale just under 1 that rounds back to the window size
    // draws straight to the window, with no blit.
    useSceneTarget_ = sceneSize_ != screen_;
    stats_ = {};
    meshes_->Clear();
    fx_->Clear();
    ui_->Clear();
}

void GlRenderer::SetCamera(const glm::mat4& view, const glm::mat4& projection,
                           const glm::vec3& eye) {
    view_ = view;
    proj_ = projection;
    viewProj_ = projection * view;
    eye_ = eye;
}

void GlRenderer::SetLight(const glm::vec3& towardLight, const glm::vec3& color,
                          const glm::vec3& ambient) {
    // Accepts any length, so (0, 10, 0) becomes (0, 1, 0), but a zero vector has no direction and
    // would turn into NaN.
    towardLight_ = glm::normalize(towardLight);
    lightColor_ = color;
    ambient_ = ambient;
}

// The horizon colour is also the clear colour and the fog colour, which is what lets distant parts
// fade into the background without an edge.
void GlRenderer::SetSky(const glm::vec3& top, const glm::vec3& horizon) {
    skyTop_ = top;
    skyHorizon_ = horizon;
}

void GlRenderer::DrawMesh(PrimitiveShape shape, const glm::mat4& model, const Surface& surface) {
    meshes_->Add(shape, model, surface);
}

void GlRenderer::DrawBlobShadow(const glm::vec3& ground, float radius, float alpha) {
    fx_->AddShadow(ground, radius, alpha);
}

// view_ is passed on at submission, while meshes and shadows meet viewProj_ in FinishScene. Call
// SetCamera before adding billboards, or they are given the previous camera's view.
void GlRenderer::DrawBillboards(const std::vector<Billboard>& particles, bool additive) {
    fx_->AddBillboards(particles, view_, additive);
}

void GlRenderer::EnsureSceneTarget() {
    // The storage is reallocated under the same GL names when the scene size changes; at a steady
    // size this test is the whole cost.
    if (sceneFbo_ && sceneTargetSize_ == sceneSize_)
        return;
    if (!sceneFbo_) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenTextures(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneSize_.x, sceneSize_.y, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneSize_.x, sceneSize_.y);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        RB_LOG_ERROR("render: scene target {}x{} is incomplete", sceneSize_.x, sceneSize_.y);
    // Recorded even when the target is incomplete, so the error is logged once per size change and
    // not on each frame.
    sceneTargetSize_ = sceneSize_;
}

// The scene target (or the window when the scene is drawn at full size), cleared to the
// horizon colour, with the depth and face state every 3D pass starts from.
void GlRenderer::BeginScenePass() {
    // The comma operator runs EnsureSceneTarget before sceneFbo_ is read. On first use the name is
    // 0 until then, and 0 would bind the window.
    glBindFramebuffer(GL_FRAMEBUFFER, useSceneTarget_ ? (EnsureSceneTarget(), sceneFbo_) : 0);
    glViewport(0, 0, sceneSize_.x, sceneSize_.y);
    glClearColor(skyHorizon_.r, skyHorizon_.g, skyHorizon_.b, 1.0f);
    // glClear obeys the depth mask, so depth writes must be on here; this is one reason DrawSky
    // turns them back on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets the sky through at depth 1.0, the value the buffer was cleared to. LESS would
    // reject it exactly where nothing else was drawn.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // Triangles face outward by cross(b - a, c - a) in a left-handed world; on screen that
    // is clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

// On the far plane, after the opaque parts, so only the pixels nothing covered pay for it.
void GlRenderer::DrawSky() {
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    sky_->Use();
    glUniform3fv(sky_->Uniform("uTop"), 1, glm::value_ptr(skyTop_));
    glUniform3fv(sky_->Uniform("uHorizon"), 1, glm::value_ptr(skyHorizon_));
    // No attributes are set up in this VAO, but core GL refuses to draw without one bound.
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// A scene drawn at the render scale is stretched onto the window; the UI follows at full size.
void GlRenderer::PresentScene() {
    if (useSceneTarget_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Linear filtering is legal for a colour blit but not for depth, and the window needs just
        // the colour.
        glBlitFramebuffer(0, 0, sceneSize_.x, sceneSize_.y, 0, 0, screen_.x, screen_.y,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // EndFrame flushes the UI after this, so it starts with the window bound and the viewport at
    // full size.
    glViewport(0, 0, screen_.x, screen_.y);
}

void GlRenderer::FinishScene() {
    SceneView view;
    view.viewProj = viewProj_;
    view.projection = proj_;
    view.eye = eye_;
    view.towardLight = towardLight_;
    view.lightColor = lightColor_;
    view.ambient = ambient_;
    view.fogColor = skyHorizon_;
    view.fog = fogRange();
    // The height of the target drawn into, not of the window: a 720 pixel window at scale 0.5
    // gives 360.
    view.sceneHeight = sceneSize_.y;

    BeginScenePass();
    meshes_->Prepare(white_);
    meshes_->DrawOpaque(view, stats_);
    meshes_->DrawOutlines(view, stats_);
    if (onOpaqueDrawn)
        onOpaqueDrawn();
    // Opaque depth is in place by now. The sky has to come before the blended parts, which mix
    // with the colour already behind them.
    DrawSky();
    fx_->DrawShadows(viewProj_, stats_);
    // Set explicitly, so the transparent pass does not depend on the state the shadow draw left.
    glEnable(GL_CULL_FACE);
    meshes_->DrawTransparent(view, stats_);
    glDisable(GL_CULL_FACE);
    fx_->DrawParticles(viewProj_, stats_);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    PresentScene();
}

void GlRenderer::UiTriangles(const std::vector<UiVertex>& vertices, uint32_t texture) {
    if (vertices.empty())
        return;
    ui_->Add(vertices, texture ? texture : white_);
}

void GlRenderer::EndFrame() {
    ui_->Flush(screen_, stats_);
}

void GlRenderer::Finish() {
    // Blocks until the GPU has completed the commands issued so far.
    glFinish();
}

std::vector<uint8_t> GlRenderer::ReadPixels(glm::ivec2* size) const {
    // The size is that of the last BeginFrame. Read after EndFrame and before the buffers are
    // swapped, since a swap may leave the back buffer undefined.
    const glm::ivec2 s = screen_;
    std::vector<uint8_t> px(size_t(s.x) * size_t(s.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Packs rows without padding, to match the buffer size above. With an alignment of 8, a row of
    // 3 pixels would take 16 bytes instead of 12 and the read would overrun px.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL's rows run bottom-up; image files run top-down.
    const size_t row = size_t(s.x) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows in pairs from the outside in: of 5 rows, 0 and 4 then 1 and 3 change places, and
    // row 2 stays.
    for (int y = 0; y < s.y / 2; ++y) {
        uint8_t* a = px.data() + size_t(y) * row;
        uint8_t* b = px.data() + size_t(s.y - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    if (size)
        *size = s;
    return px;
}

}  // namespace engine::gl
