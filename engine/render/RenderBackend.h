#pragma once
// What a render backend implements; engine/render/gl/GlRenderer is the OpenGL one. A new
// backend (Metal, Vulkan, a recording one for tests) implements these calls and nothing
// else: RenderSystem walks the scene and the UI and feeds them, UiPainter builds the 2D
// geometry. Nothing here knows scene objects.
//
// A frame: BeginFrame, the camera, light and sky, the 3D draws, FinishScene (the 3D pass
// runs at the render scale and is brought to the screen), the 2D draws, EndFrame.
#include "engine/render/PrimitiveMesh.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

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

/// One vertex of the 2D pass; see the Ui* calls for how they are built.
struct UiVertex {
    glm::vec2 position;  // pixels, origin bottom-left
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec2 local;     // pixels from the rectangle's centre (rounded corners)
    glm::vec2 halfSize;  // of the rectangle, pixels
    float radius;        // corner radius, pixels; kHeartShape (negative) cuts a heart
    float mode;          // 0 image, 1 distance-field text
};

struct FrameStats {
    int drawCalls = 0;
    int64_t triangles = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;

    /// Starts a frame on a `screen`-sized target; the 3D pass runs at `renderScale` of it.
    virtual void BeginFrame(glm::ivec2 screen, float renderScale) = 0;
    virtual void SetCamera(const glm::mat4& view, const glm::mat4& projection,
                           const glm::vec3& eye) = 0;
    /// `towardLight` points from the scene to the light.
    virtual void SetLight(const glm::vec3& towardLight, const glm::vec3& color,
                          const glm::vec3& ambient) = 0;
    virtual void SetSky(const glm::vec3& top, const glm::vec3& horizon) = 0;

    virtual void DrawMesh(PrimitiveShape shape, const glm::mat4& model, const Surface& surface) = 0;
    /// A soft dark disc on the ground under a character.
    virtual void DrawBlobShadow(const glm::vec3& ground, float radius, float alpha) = 0;
    virtual void DrawBillboards(const std::vector<Billboard>& particles, bool additive) = 0;

    /// Runs the 3D pass and brings it to the screen; the 2D pass follows.
    virtual void FinishScene() = 0;

    // 2D pass, pixels with origin bottom-left. Batches break only on texture changes.
    virtual void UiTriangles(const std::vector<UiVertex>& vertices, uint32_t texture) = 0;
    virtual void EndFrame() = 0;
    /// Waits until the frame's work is done (offscreen, where no buffer swap paces it).
    virtual void Finish() = 0;

    /// RGBA rows of the screen target, top row first.
    virtual std::vector<uint8_t> ReadPixels(glm::ivec2* size) const = 0;

    virtual uint32_t CreateTexture(int width, int height, const uint8_t* rgba, bool smooth,
                                   bool repeat) = 0;
    /// Single-channel texture (font atlases).
    virtual uint32_t CreateAlphaTexture(int width, int height, const uint8_t* alpha) = 0;
    virtual void DeleteTexture(uint32_t texture) = 0;
    virtual uint32_t whiteTexture() const = 0;

    /// Draw calls and triangles of the frame so far (of the last one after EndFrame).
    virtual const FrameStats& stats() const = 0;

    // Built on UiTriangles, the same for every backend.
    /// Corners in order bottom-left, bottom-right, top-right, top-left.
    void UiQuad(const std::array<glm::vec2, 4>& corners, const std::array<glm::vec2, 4>& uvs,
                const glm::vec4& color, uint32_t texture, float radius = 0.0f, float mode = 0.0f);
    void UiRect(glm::vec2 min, glm::vec2 max, const glm::vec4& color, float radius = 0.0f,
                uint32_t texture = 0, glm::vec2 uvMin = {0, 0}, glm::vec2 uvMax = {1, 1});
};

}  // namespace engine
