#pragma once
// The GL backend: a toon-shaded 3D pass at the render scale, then the 2D pass for the UI
// at full resolution. Callers submit draws during a frame; nothing here knows scene
// objects (RenderSystem walks the scene and feeds this).
#include "engine/render/gl/PrimitiveMesh.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine::gl {

class Shader;

struct Surface {
    glm::vec4 color{1.0f};
    /// Multiplies the lit colour; white leaves it (the hit flash animates it).
    glm::vec4 tint{1.0f};
    /// Added after lighting (glowing eyes).
    glm::vec3 emission{0.0f};
    uint32_t texture = 0;  // 0: white
    glm::vec2 uvOffset{0.0f};
    glm::vec2 uvScale{1.0f};
    bool outline = true;
    bool lit = true;
};

struct Billboard {
    glm::vec3 position{0.0f};
    float size = 1.0f;
    float rotationRadians = 0.0f;
    glm::vec4 color{1.0f};
};

/// One vertex of the 2D pass; see Ui* helpers for how they are built.
struct UiVertex {
    glm::vec2 position;  // pixels, origin bottom-left
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec2 local;     // pixels from the rectangle's centre (rounded corners)
    glm::vec2 halfSize;  // of the rectangle, pixels
    float radius;        // corner radius, pixels
    float mode;          // 0 image, 1 distance-field text
};

struct FrameStats {
    int drawCalls = 0;
    int64_t triangles = 0;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Needs a current context. False (with a log line) when a shader does not build.
    bool Init(bool gles);

    /// Starts a frame on a `screen`-sized target; the 3D pass runs at `renderScale` of it.
    void BeginFrame(glm::ivec2 screen, float renderScale);
    void SetCamera(const glm::mat4& view, const glm::mat4& projection, const glm::vec3& eye);
    /// `towardLight` points from the scene to the light.
    void SetLight(const glm::vec3& towardLight, const glm::vec3& color, const glm::vec3& ambient);
    void SetSky(const glm::vec3& top, const glm::vec3& horizon);

    void DrawMesh(PrimitiveShape shape, const glm::mat4& model, const Surface& surface);
    /// A soft dark disc on the ground under a character.
    void DrawBlobShadow(const glm::vec3& ground, float radius, float alpha);
    void DrawBillboards(const std::vector<Billboard>& particles, bool additive);

    /// Runs the 3D pass and brings it to the screen; the 2D pass follows.
    void FinishScene();

    // 2D pass, pixels with origin bottom-left. Batches break only on texture changes.
    void UiQuad(const std::array<glm::vec2, 4>& corners, const std::array<glm::vec2, 4>& uvs,
                const glm::vec4& color, uint32_t texture, float radius = 0.0f, float mode = 0.0f);
    void UiRect(glm::vec2 min, glm::vec2 max, const glm::vec4& color, float radius = 0.0f,
                uint32_t texture = 0, glm::vec2 uvMin = {0, 0}, glm::vec2 uvMax = {1, 1});
    void UiTriangles(const std::vector<UiVertex>& vertices, uint32_t texture);
    void EndFrame();

    /// RGBA rows of the screen target, top row first.
    std::vector<uint8_t> ReadPixels(glm::ivec2* size) const;

    uint32_t CreateTexture(int width, int height, const uint8_t* rgba, bool smooth, bool repeat);
    /// Single-channel texture (font atlases).
    uint32_t CreateAlphaTexture(int width, int height, const uint8_t* alpha);
    void DeleteTexture(uint32_t texture);
    uint32_t whiteTexture() const { return white_; }

    const FrameStats& stats() const { return stats_; }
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
    struct MeshBuffers {
        uint32_t vao = 0, vbo = 0, ibo = 0;
        int32_t indexCount = 0;
    };
    struct MeshDraw {
        PrimitiveShape shape;
        glm::mat4 model;
        Surface surface;
    };
    struct FxVertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    struct Instance {
        glm::mat4 model;
        glm::vec3 normal0, normal1, normal2;
        glm::vec4 color, tint, emissionLit;
        glm::vec4 uvST;
    };
    struct Group {
        PrimitiveShape shape;
        uint32_t texture;
        bool outline, transparent;
        int32_t first, count;
    };
    struct UiBatch {
        uint32_t texture;
        int32_t first, count;
    };

    void UploadMesh(PrimitiveShape shape);
    void BindInstances(size_t byteOffset);
    void EnsureSceneTarget();
    void DrawSky();
    void FlushFx(std::vector<FxVertex>& verts, bool additive);
    void FlushUi();

    bool gles_ = false;
    std::unique_ptr<Shader> toon_, outline_, fx_, ui_, sky_;
    std::array<MeshBuffers, static_cast<size_t>(PrimitiveShape::Count)> meshes_{};
    uint32_t fxVao_ = 0, fxVbo_ = 0, uiVao_ = 0, uiVbo_ = 0, skyVao_ = 0;
    uint32_t white_ = 0, softDisc_ = 0, instanceVbo_ = 0;
    uint32_t sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    glm::ivec2 sceneTargetSize_{0};

    glm::ivec2 screen_{0}, sceneSize_{0};
    bool useSceneTarget_ = false;
    glm::mat4 view_{1.0f}, proj_{1.0f}, viewProj_{1.0f};
    glm::vec3 eye_{0.0f};
    glm::vec3 towardLight_{0.3f, 0.8f, -0.5f}, lightColor_{1.0f}, ambient_{0.35f};
    glm::vec3 skyTop_{0.36f, 0.56f, 0.85f}, skyHorizon_{0.85f, 0.9f, 0.95f};

    std::vector<MeshDraw> draws_;
    std::vector<Instance> instances_;
    std::vector<Group> groups_;
    std::vector<FxVertex> fxAlpha_, fxAdditive_, shadows_;
    std::vector<UiVertex> ui_verts_;
    std::vector<UiBatch> uiBatches_;
    FrameStats stats_;
};

}  // namespace engine::gl
