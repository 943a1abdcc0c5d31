#pragma once
// The GL backend: a toon-shaded 3D pass at the render scale, then the 2D pass for the UI
// at full resolution. Callers submit draws during a frame; nothing here knows scene
// objects (RenderSystem walks the scene and feeds this through RenderBackend). The draws
// collect in batches of their own (detail/: MeshBatch, FxBatch, UiBatch); this class owns
// the frame and runs its passes. The GLSL is in shaders/, built into the library.
#include "engine/render/RenderBackend.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine::gl {

class FxBatch;
class GlComputeDevice;
class MeshBatch;
class Shader;
class UiBatch;

class GlRenderer : public RenderBackend {
public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Needs a current context. False (with a log line) when a shader of the first frame
    /// (sky, UI) does not build; the scene's and the effects' programs build over the next
    /// frames (or at their first draw), logged if they fail.
    bool Init(bool gles);

    /// A started renderer for the current context, with GPU compute installed where the
    /// context offers it (and RINGBRAWL_NO_COMPUTE is not 1), instanced draws elsewhere; null
    /// (logged) when a shader of the first frame does not build.
    static std::unique_ptr<GlRenderer> Create(bool gles);

    void BeginFrame(glm::ivec2 screen, float renderScale) override;
    void SetCamera(const glm::mat4& view, const glm::mat4& projection,
                   const glm::vec3& eye) override;
    void SetLight(const glm::vec3& towardLight, const glm::vec3& color,
                  const glm::vec3& ambient) override;
    void SetSky(const glm::vec3& top, const glm::vec3& horizon) override;

    void DrawMesh(PrimitiveShape shape, const glm::mat4& model, const Surface& surface) override;
    void DrawBlobShadow(const glm::vec3& ground, float radius, float alpha) override;
    void DrawBillboards(const std::vector<Billboard>& particles, bool additive) override;
    void FinishScene() override;

    void UiTriangles(const std::vector<UiVertex>& vertices, uint32_t texture) override;
    void EndFrame() override;
    void Finish() override;

    std::vector<uint8_t> ReadPixels(glm::ivec2* size) const override;

    uint32_t CreateTexture(int width, int height, const uint8_t* rgba, bool smooth,
                           bool repeat) override;
    uint32_t CreateAlphaTexture(int width, int height, const uint8_t* alpha) override;
    void DeleteTexture(uint32_t texture) override;
    uint32_t whiteTexture() const override { return white_; }

    const FrameStats& stats() const override { return stats_; }
    /// Procedural draws (GlCompute) count themselves here.
    void CountDraw(int64_t triangles) {
        ++stats_.drawCalls;
        stats_.triangles += triangles;
    }
    /// Runs inside the 3D pass after the opaque parts and their outlines, before the sky:
    /// the scene target is bound, depth test on. Procedural draws go here.
    std::function<void()> onOpaqueDrawn;
    const glm::vec3& eye() const { return eye_; }
    const glm::vec3& towardLight() const { return towardLight_; }
    const glm::vec3& lightColor() const { return lightColor_; }
    const glm::vec3& ambient() const { return ambient_; }
    const glm::vec3& fogColor() const { return skyHorizon_; }
    /// Distances where the fog into the sky starts and is full (as the toon pass uses).
    glm::vec2 fogRange() const { return {30.0f, 90.0f}; }
    glm::ivec2 screenSize() const { return screen_; }
    glm::ivec2 sceneSize() const { return sceneSize_; }
    const glm::mat4& viewProjection() const { return viewProj_; }

private:
    // The frame's passes, in the order FinishScene runs them.
    void BeginScenePass();
    void DrawSky();
    void PresentScene();
    void EnsureSceneTarget();

    bool gles_ = false;
    std::unique_ptr<GlComputeDevice> compute_;  // instanced draws only without compute
    std::unique_ptr<MeshBatch> meshes_;
    std::unique_ptr<FxBatch> fx_;
    std::unique_ptr<UiBatch> ui_;
    std::unique_ptr<Shader> sky_;
    uint32_t skyVao_ = 0, white_ = 0;
    int64_t framesBegun_ = 0;
    uint32_t sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    glm::ivec2 sceneTargetSize_{0};

    glm::ivec2 screen_{0}, sceneSize_{0};
    bool useSceneTarget_ = false;
    glm::mat4 view_{1.0f}, proj_{1.0f}, viewProj_{1.0f};
    glm::vec3 eye_{0.0f};
    glm::vec3 towardLight_{0.3f, 0.8f, -0.5f}, lightColor_{1.0f}, ambient_{0.35f};
    glm::vec3 skyTop_{0.36f, 0.56f, 0.85f}, skyHorizon_{0.85f, 0.9f, 0.95f};
    FrameStats stats_;
};

}  // namespace engine::gl
