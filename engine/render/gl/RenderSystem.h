#pragma once
// The frame's render hook: walks the live scenes, draws every visible renderer from the
// main camera, then the UI canvases on top, then the developer overlay. Installed only
// when a window or offscreen context exists; headless runs have none. No GL types here.
//
// Beyond the material properties Material.h lists, two floats are read: "_NoOutline" 1
// drops a part's ink outline, "_Unlit" 1 draws it flat in its colour.
#include "engine/core/Engine.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Window;
class DevOverlay;
class Material;
class Texture;

namespace gl {
class GlRenderer;
class GlComputeDevice;
class FrameTimer;
class Font;
struct Surface;
}  // namespace gl

class RenderSystem : public System {
public:
    /// The window's context must be current. Check ok() before installing.
    explicit RenderSystem(Window& window);
    ~RenderSystem() override;

    bool ok() const { return ok_; }
    void Render() override;

    /// Fraction of the drawable size the 3D pass uses (0.1 .. 1); the UI stays sharp.
    /// Static so settings can set it before any renderer exists.
    static void SetRenderScale(float scale);
    static float renderScale();

    /// Writes the next rendered frame to `path` as a PNG.
    void RequestScreenshot(std::string path);
    /// True once the requested picture was written (false on a write failure).
    bool screenshotWritten() const { return screenshotWritten_; }
    /// RGBA rows, top first, of the last frame rendered (kept only while `keepPixels`).
    const std::vector<uint8_t>& lastPixels() const { return lastPixels_; }
    glm::ivec2 lastPixelsSize() const { return lastPixelsSize_; }
    bool keepPixels = false;

    const gl::FrameTimer& frameTimer() const { return *frameTimer_; }
    gl::GlRenderer& renderer() { return *renderer_; }
    DevOverlay* overlay() { return overlay_.get(); }
    /// Draw calls and triangles of the last frame.
    int lastDrawCalls() const;
    int64_t lastTriangles() const;

private:
    void DrawWorld();
    gl::Surface SurfaceOf(const Material* material);
    /// The GL texture of a model texture, uploaded again when it changed.
    uint32_t TextureFor(const Texture* texture);
    void EvictTextures();
    void DrawUi();
    void FinishFrame();

    Window& window_;
    std::unique_ptr<gl::GlRenderer> renderer_;
    std::unique_ptr<gl::FrameTimer> frameTimer_;
    std::unique_ptr<gl::GlComputeDevice> compute_;  // null when the context has no compute
    const gl::Font* titleFont_ = nullptr;
    const gl::Font* textFont_ = nullptr;
    uint32_t titleTexture_ = 0, textTexture_ = 0;
    std::unique_ptr<DevOverlay> overlay_;
    bool ok_ = false;
    std::string screenshotPath_;
    bool screenshotWritten_ = false;
    std::vector<uint8_t> lastPixels_;
    glm::ivec2 lastPixelsSize_{0};

    struct TextureEntry {
        uint32_t id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        std::string name;
        int64_t lastUsedFrame = 0;
    };
    std::unordered_map<const Texture*, TextureEntry> textures_;
};

}  // namespace engine
