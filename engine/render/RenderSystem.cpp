/*
 * Draws one frame per Render call: the 3D scene, then the UI with its particles, then the
 * developer overlay. DrawWorld and DrawUi both get their backend textures through TextureFor,
 * which stamps each cache entry with the current frame; DrawUi ends by evicting entries whose
 * stamp has gone old. FinishFrame comes after EndFrame and serves screenshots and kept pixels
 * before the overlay is drawn. With a null backend ok_ stays false and Render does nothing.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/DevOverlay.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/FrameTimer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiPainter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {
namespace {

// On failure `*texture` is left as it was, which is 0 for the members passed in. The font is
// borrowed and not deleted here, while the atlas texture belongs to the RenderSystem, whose
// destructor deletes it.
const Font* LoadFont(RenderBackend& r, FontRole role, uint32_t* texture,
                     const std::filesystem::path& cacheFolder) {
    const Font* font = Font::Shared(FindFontFile(role), cacheFolder);
    if (!font) {
        RB_LOG_WARN("render: no usable font for {}; that text stays blank",
                    role == FontRole::Title  ? "titles"
                    : role == FontRole::Text ? "text"
                                             : "icons (fonts/icons.ttf)");
        return nullptr;
    }
    *texture = r.CreateAlphaTexture(font->atlasWidth(), font->atlasHeight(), font->atlas().data());
    return font;
}

}  // namespace

RenderSystem::RenderSystem(Window& window, std::unique_ptr<RenderBackend> backend,
                           const std::filesystem::path& cacheFolder)
    : System(SystemOrder::Render),
      window_(window),
      renderer_(std::move(backend)),
      frameTimer_(std::make_unique<FrameTimer>()) {
    ok_ = renderer_ != nullptr;
    if (!ok_) {
        RB_LOG_ERROR("render: the renderer did not start");
        return;
    }
    titleFont_ = LoadFont(*renderer_, FontRole::Title, &titleTexture_, cacheFolder);
    textFont_ = LoadFont(*renderer_, FontRole::Text, &textTexture_, cacheFolder);
    iconFont_ = LoadFont(*renderer_, FontRole::Icons, &iconTexture_, cacheFolder);
    overlay_ = std::make_unique<DevOverlay>(window);
    // The callback captures `this`, so the destructor has to clear it, and the window must outlive
    // this system.
    window.onRawEvent = [this](const void* e) { return overlay_ && overlay_->HandleEvent(e); };
}

RenderSystem::~RenderSystem() {
    window_.onRawEvent = nullptr;
    if (renderer_) {
        renderer_->DeleteTexture(titleTexture_);
        renderer_->DeleteTexture(textTexture_);
        renderer_->DeleteTexture(iconTexture_);
    }
}

// The request waits for the next frame that is really drawn; frames skipped by `drawing` leave it
// pending. Resetting the flag keeps an earlier picture's success from being taken for this one's.
void RenderSystem::RequestScreenshot(std::string path) {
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
    if (!ok_ || !drawing)
        return;
    if (overlay_ && Input::GetKeyDown(Key::F1))
        overlay_->SetVisible(!overlay_->visible());
    frameTimer_->Tick(Window::Now());
    renderer_->BeginFrame(window_.drawableSize(), Screen::renderScale());
    DrawWorld();
    renderer_->FinishScene();
    DrawUi();
    renderer_->EndFrame();
    FinishFrame();
}

// The cache is keyed by address, and a new texture can land where a destroyed one was. Version,
// size and name are therefore compared as well, and a difference in any of them uploads again.
// Null gives 0, which a Surface treats as white.
uint32_t RenderSystem::TextureFor(const Texture* texture) {
    if (!texture)
        return 0;
    TextureEntry& e = textures_[texture];
    const bool stale = e.id == 0 || e.version != texture->version() ||
                       e.width != texture->width() || e.height != texture->height() ||
                       e.name != texture->name;
    if (stale) {
        // A first use passes id 0 here, as the destructor does for a font that did not load, so a
        // backend has to accept 0.
        renderer_->DeleteTexture(e.id);
        e.id = renderer_->CreateTexture(texture->width(), texture->height(),
                                        texture->pixels().data(), texture->smooth, texture->repeat);
        e.version = texture->version();
        e.width = texture->width();
        e.height = texture->height();
        e.name = texture->name;
    }
    e.lastUsedFrame = Time::frameCount;
    return e.id;
}

void RenderSystem::EvictTextures() {
    // Textures owned by a scene go away with it; their uploads follow a second later.
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture last used in frame 100 survives through frame 160 and goes in 161. A stamp
        // ahead of the counter means the count was set back; without the second test such an entry
        // would linger until the counter caught up.
        if (Time::frameCount - it->second.lastUsedFrame > 60 ||
            it->second.lastUsedFrame > Time::frameCount) {
            renderer_->DeleteTexture(it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// A null material gives the Surface defaults: white, lit and outlined. Colour and tint fall back
// to white because it is neutral when multiplied.
Surface RenderSystem::SurfaceOf(const Material* m) {
    Surface s;
    if (!m)
        return s;
    s.color = m->HasColor(Material::kColor) ? m->color() : glm::vec4(1.0f);
    s.tint = m->HasColor(Material::kTint) ? m->GetColor(Material::kTint) : glm::vec4(1.0f);
    s.emission = glm::vec3(m->GetColor(Material::kEmissionColor));
    s.texture = TextureFor(m->mainTexture());
    s.uvOffset = m->mainTextureOffset();
    s.uvScale = m->GetTextureScale(Material::kMainTex);
    // The outline also needs an almost opaque colour, so a part faded to alpha 0.5 loses its ink
    // whatever `_NoOutline` says.
    s.outline = m->GetFloat("_NoOutline") <= 0.5f && s.color.a >= 0.999f;
    s.lit = m->GetFloat("_Unlit") <= 0.5f;
    return s;
}

void RenderSystem::DrawWorld() {
    const glm::ivec2 size = window_.drawableSize();
    Screen::size = glm::vec2(size);  // the camera's viewport maths read it
    if (const Camera* cam = Camera::main()) {
        renderer_->SetCamera(cam->viewMatrix(), cam->projectionMatrix(), cam->position());
        const glm::vec3 top = glm::vec3(cam->backgroundColor);
        // The horizon is the background colour moved 70% towards white: a channel of 0.2 becomes
        // 0.2 * 0.3 + 0.7 = 0.76.
        renderer_->SetSky(top, glm::mix(top, glm::vec3(1.0f), 0.7f));
    } else {
        // Without a main camera a fixed view is used, and a surface of zero height takes 16:9
        // rather than dividing by zero.
        const float aspect = size.y > 0 ? float(size.x) / float(size.y) : 16.0f / 9.0f;
        const glm::vec3 eye{0.0f, 6.0f, -9.0f};
        renderer_->SetCamera(glm::lookAtLH(eye, glm::vec3(0, 1, 0), glm::vec3(0, 1, 0)),
                             glm::perspectiveLH_NO(glm::radians(50.0f), aspect, 0.3f, 200.0f), eye);
    }
    // Sun from behind the default camera's left shoulder, high enough for short shadows.
    renderer_->SetLight({-0.35f, 0.85f, -0.4f}, {0.8f, 0.77f, 0.72f}, {0.4f, 0.42f, 0.5f});

    // Indexed by the numeric value of MeshPrimitive, so the order here must follow that enum; a
    // value past the end is drawn as a box.
    static const PrimitiveShape kShapes[] = {PrimitiveShape::Box,     PrimitiveShape::Sphere,
                                             PrimitiveShape::Capsule, PrimitiveShape::Cylinder,
                                             PrimitiveShape::Cone,    PrimitiveShape::Plane,
                                             PrimitiveShape::Quad};
    // Parts smaller than this (eyes, buttons) would drown in their own ink.
    auto draw = [this](PrimitiveShape shape, const glm::mat4& m, Surface surface) {
        // The lengths of the first three columns are the world scale along each axis, and the
        // largest decides. A part scaled 0.1 on all axes loses its outline, while a thin rod of
        // 0.05 by 0.05 by 0.5 keeps it.
        const float extent = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                       glm::length(glm::vec3(m[2]))});
        if (extent < 0.12f)
            surface.outline = false;
        renderer_->DrawMesh(shape, m, surface);
    };
    auto shapeOf = [](MeshPrimitive p) {
        const size_t i = static_cast<size_t>(p);
        return i < std::size(kShapes) ? kShapes[i] : PrimitiveShape::Box;
    };
    for (Renderer* r : Engine::Get().FindObjectsOfType<Renderer>()) {
        if (!r->isDrawn())
            continue;
        if (auto* mesh = dynamic_cast<MeshRenderer*>(r)) {
            draw(shapeOf(mesh->mesh.primitive), mesh->worldMatrix(),
                 SurfaceOf(mesh->drawMaterial(0)));
        } else if (auto* body = dynamic_cast<SkinnedMeshRenderer*>(r)) {
            for (size_t i = 0; i < body->parts.size(); ++i) {
                const SkinnedMeshRenderer::Part& part = body->parts[i];
                // This test must come before partMatrix, which dereferences the bone unchecked. A
                // part on an inactive bone is hidden without affecting the others.
                if (!part.bone || !part.bone->gameObject().activeInHierarchy())
                    continue;
                draw(shapeOf(part.shape.primitive), body->partMatrix(i),
                     SurfaceOf(body->drawMaterial(part.materialIndex)));
            }
            // One disc serves the whole body, placed at the renderer's own position; an x scale of
            // 2 gives a radius of 1.1. Plain mesh renderers get none.
            if (r->castShadows) {
                const Transform& t = r->transform();
                const glm::vec3 p = t.position();
                renderer_->DrawBlobShadow(p, 0.55f * t.lossyScale().x, 0.42f);
            }
        }
    }
    // Sorted by blend mode so that each mode goes to the backend in one call, the additive
    // particles after the alpha ones.
    std::vector<Billboard> alpha, additive;
    for (ParticleSystem* ps : Engine::Get().FindObjectsOfType<ParticleSystem>()) {
        if (ps->renderSpace != ParticleRenderSpace::World || ps->particleCount() == 0)
            continue;
        std::vector<Billboard>& out = ps->additive ? additive : alpha;
        for (const Particle& p : ps->particles())
            out.push_back({ps->WorldPosition(p), p.size, p.rotation, p.color});
    }
    renderer_->DrawBillboards(alpha, false);
    renderer_->DrawBillboards(additive, true);
}

void RenderSystem::DrawUi() {
    const glm::ivec2 size = window_.drawableSize();
    Screen::size = glm::vec2(size);
    UiPainter painter(*renderer_, {titleFont_, titleTexture_}, {textFont_, textTexture_},
                      [this](const Texture* t) { return TextureFor(t); });
    painter.SetIcons({iconFont_, iconTexture_});
    painter.Paint(ui::Ui().ListForPainting());

    // Particles of the UI layer: UI pixels around their object's place on the screen.
    std::vector<UiVertex> sparks;
    for (ParticleSystem* ps : Engine::Get().FindObjectsOfType<ParticleSystem>()) {
        if (ps->renderSpace != ParticleRenderSpace::UI || ps->particleCount() == 0)
            continue;
        const ui::RectTransform* rt = ps->gameObject().GetComponent<ui::RectTransform>();
        // Without a RectTransform the particles spread from the middle of the screen, one unit to
        // a pixel.
        const glm::vec2 origin = rt ? rt->worldRect().center() : glm::vec2(size) * 0.5f;
        const float scale = rt ? rt->frame().scale.y : 1.0f;
        for (const Particle& p : ps->particles()) {
            const glm::vec2 c = origin + glm::vec2(p.position) * scale;
            // The corner radius equals half the square's side, which turns the rectangle into a
            // disc: size 10 at scale 1 gives a 10 by 10 square with radius 5. The floor of half a
            // pixel keeps tiny particles at least one pixel across.
            const float r = std::max(0.5f, p.size * scale * 0.5f);
            renderer_->UiRect(c - r, c + r, p.color, r);
        }
    }
    EvictTextures();
}

void RenderSystem::FinishFrame() {
    if (!screenshotPath_.empty() || keepPixels) {
        glm::ivec2 size{0};
        // Read before the overlay draws, so neither the screenshot nor the kept pixels show it.
        // One read serves both uses.
        std::vector<uint8_t> px = renderer_->ReadPixels(&size);
        if (!screenshotPath_.empty()) {
            screenshotWritten_ = WritePng(screenshotPath_, size.x, size.y, px);
            if (screenshotWritten_)
                RB_LOG_INFO("render: wrote {} ({}x{})", screenshotPath_, size.x, size.y);
            // Cleared even when the write failed, so a bad path is tried once and not again on
            // each frame.
            screenshotPath_.clear();
        }
        if (keepPixels) {
            // The move empties `px`, so it has to follow the PNG write.
            lastPixels_ = std::move(px);
            lastPixelsSize_ = size;
        }
    }
    if (overlay_)
        overlay_->Draw(float(frameTimer_->last() * 1000.0), renderer_->stats().drawCalls,
                       renderer_->stats().triangles);
    // Offscreen there is no swap to wait on; finishing keeps frame times honest and bounds
    // the work queued in the driver (SDL's offscreen driver paces its swaps to 60 Hz, which
    // would hide the real cost).
    if (window_.offscreen())
        renderer_->Finish();
}

}  // namespace engine
