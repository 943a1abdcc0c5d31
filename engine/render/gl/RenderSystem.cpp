/*
 * Ties the window, the GL renderer, the UI and the developer overlay into one Render call per
 * frame. Render begins the frame at the drawable size and render scale, sets the camera, finishes
 * the 3D passes, paints and flushes the UI, then reads pixels back if wanted and draws the overlay
 * last. If the renderer does not start, ok_ stays false and Render returns at once.
 */
#include "engine/render/gl/RenderSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DevOverlay.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/gl/Font.h"
#include "engine/render/gl/FrameTimer.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/PngWriter.h"
#include "engine/render/gl/UiPainter.h"
#include "engine/ui/UiSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {
namespace {

float gRenderScale = 1.0f;

// Without a font *texture keeps its value, 0 from the member initialiser, which DeleteTexture
// skips later. The texture is the caller's to delete; the font is not freed here.
const gl::Font* LoadFont(gl::GlRenderer& r, gl::FontRole role, uint32_t* texture) {
    const gl::Font* font = gl::Font::Shared(gl::FindFontFile(role));
    if (!font) {
        RB_LOG_WARN("render: no usable font for {}; that text stays blank",
                    role == gl::FontRole::Title ? "titles" : "text");
        return nullptr;
    }
    *texture = r.CreateAlphaTexture(font->atlasWidth(), font->atlasHeight(), font->atlas().data());
    return font;
}

}  // namespace

void RenderSystem::SetRenderScale(float scale) {
    gRenderScale = std::clamp(scale, 0.1f, 1.0f);
}

float RenderSystem::renderScale() {
    return gRenderScale;
}

RenderSystem::RenderSystem(Window& window)
    : window_(window),
      renderer_(std::make_unique<gl::GlRenderer>()),
      frameTimer_(std::make_unique<gl::FrameTimer>()) {
    ok_ = renderer_->Init(window.isGles());
    if (!ok_) {
        RB_LOG_ERROR("render: the renderer did not start");
        return;
    }
    titleFont_ = LoadFont(*renderer_, gl::FontRole::Title, &titleTexture_);
    textFont_ = LoadFont(*renderer_, gl::FontRole::Text, &textTexture_);
    overlay_ = std::make_unique<DevOverlay>(window);
    // The callback captures this, so the destructor clears it first. The window must outlive this
    // object.
    window.onRawEvent = [this](const void* e) { return overlay_ && overlay_->HandleEvent(e); };
}

RenderSystem::~RenderSystem() {
    window_.onRawEvent = nullptr;
    if (renderer_) {
        renderer_->DeleteTexture(titleTexture_);
        renderer_->DeleteTexture(textTexture_);
    }
}

void RenderSystem::RequestScreenshot(std::string path) {
    // One path is pending at a time: a second request before the next frame replaces the first.
    screenshotPath_ = std::move(path);
    screenshotWritten_ = false;
}

int RenderSystem::lastDrawCalls() const {
    return renderer_->stats().drawCalls;
}

int64_t RenderSystem::lastTriangles() const {
    return renderer_->stats().triangles;
}

void RenderSystem::Render() {
    if (!ok_)
        return;
    if (overlay_ && Input::GetKeyDown(Key::F1))
        overlay_->SetVisible(!overlay_->visible());
    frameTimer_->Tick(Window::Now());
    renderer_->BeginFrame(window_.drawableSize(), gRenderScale);
    DrawWorld();
    renderer_->FinishScene();
    DrawUi();
    renderer_->EndFrame();
    FinishFrame();
}

void RenderSystem::DrawWorld() {
    const glm::ivec2 size = window_.drawableSize();
    // A drawable of zero height would divide by zero, so 16:9 stands in.
    const float aspect = size.y > 0 ? float(size.x) / float(size.y) : 16.0f / 9.0f;
    const glm::vec3 eye{0.0f, 6.0f, -9.0f};
    // Looks down about 29 degrees (5 units over 9). Left-handed to agree with the renderer's
    // clockwise front faces; NO is GL's default clip depth of -1 to 1.
    renderer_->SetCamera(glm::lookAtLH(eye, glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)),
                         glm::perspectiveLH_NO(glm::radians(50.0f), aspect, 0.1f, 200.0f), eye);
}

void RenderSystem::DrawUi() {
    const glm::ivec2 size = window_.drawableSize();
    // Set before the draw list is built, so code that reads it during the build gets this frame's
    // size.
    ui::Screen::size = glm::vec2(size);
    gl::UiPainter painter(*renderer_, {titleFont_, titleTexture_}, {textFont_, textTexture_});
    painter.Paint(ui::Ui().BuildDrawList());
    painter.PaintSticks();
}

void RenderSystem::FinishFrame() {
    if (!screenshotPath_.empty() || keepPixels) {
        glm::ivec2 size{0};
        // Read before the overlay is drawn, so neither screenshots nor kept pixels show it. One
        // read serves both uses.
        std::vector<uint8_t> px = renderer_->ReadPixels(&size);
        if (!screenshotPath_.empty()) {
            screenshotWritten_ = gl::WritePng(screenshotPath_, size.x, size.y, px);
            if (screenshotWritten_)
                RB_LOG_INFO("render: wrote {} ({}x{})", screenshotPath_, size.x, size.y);
            // Cleared after a failed write too, so a request gets one attempt.
            screenshotPath_.clear();
        }
        if (keepPixels) {
            lastPixels_ = std::move(px);
            lastPixelsSize_ = size;
        }
    }
    if (overlay_)
        overlay_->Draw(float(frameTimer_->last() * 1000.0), renderer_->stats().drawCalls,
                       renderer_->stats().triangles);
}

}  // namespace engine
