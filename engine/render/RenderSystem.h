#pragma once
// The frame's render hook: walks the live scenes, draws every visible renderer from the
// main camera, then the UI canvases on top, then the developer overlay. Installed only
// when a window or offscreen context exists; headless runs have none. It knows no GL: the
// backend (engine/render/gl for OpenGL) does the drawing.
//
// Beyond the material properties Material.h lists, two floats are read: "_NoOutline" 1
// drops a part's ink outline, "_Unlit" 1 draws it flat in its colour.
#include "engine/core/Engine.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <filesystem>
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
class RenderBackend;
class FrameTimer;
class Font;
struct Surface;

class RenderSystem : public System {
public:
    /// Draws through `backend`, made for the window's current context (null when it did not
    /// start). Check ok() before installing. With a `cacheFolder`, the baked font atlases are
    /// kept there between runs (the GL backend keeps its linked programs there too, when
    /// told: gl::SetProgramCacheFolder).
    RenderSystem(Window& window, std::unique_ptr<RenderBackend> backend,
                 const std::filesystem::path& cacheFolder = {});
    ~RenderSystem() override;

    bool ok() const { return ok_; }
    void Render() override;

    /// Writes the next rendered frame to `path` as a PNG.
    void RequestScreenshot(std::string path);
    /// True once the requested picture was written (false on a write failure).
    bool screenshotWritten() const { return screenshotWritten_; }
    /// RGBA rows, top first, of the last frame rendered (kept only while `keepPixels`).
    const std::vector<uint8_t>& lastPixels() const { return lastPixels_; }
    glm::ivec2 lastPixelsSize() const { return lastPixelsSize_; }
    bool keepPixels = false;
    /// false: frames pass undrawn (a window catching up on the simulation's fixed steps).
    bool drawing = true;

    const FrameTimer& frameTimer() const { return *frameTimer_; }
    RenderBackend& renderer() { return *renderer_; }
    DevOverlay* overlay() { return overlay_.get(); }
    /// Draw calls and triangles of the last frame.
    int lastDrawCalls() const;
    int64_t lastTriangles() const;

private:
    void DrawWorld();
    Surface SurfaceOf(const Material* material);
    /// The GL texture of a model texture, uploaded again when it changed.
    uint32_t TextureFor(const Texture* texture);
    void EvictTextures();
    void DrawUi();
    void FinishFrame();

    Window& window_;
    std::unique_ptr<RenderBackend> renderer_;
    std::unique_ptr<FrameTimer> frameTimer_;
    const Font* titleFont_ = nullptr;
    const Font* textFont_ = nullptr;
    const Font* iconFont_ = nullptr;
    uint32_t iconTexture_ = 0;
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
