#pragma once
// The effects batch: blob shadows and particle billboards as camera-facing quads on one
// soft-disc texture, drawn without depth writes in three lists (shadows on the ground,
// blended particles, additive particles).
#include "engine/render/RenderBackend.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::gl {

class Shader;

class FxBatch {
public:
    FxBatch();
    ~FxBatch();
    FxBatch(const FxBatch&) = delete;
    FxBatch& operator=(const FxBatch&) = delete;

    /// Needs a current context. The shader builds on first use or on BuildDeferred.
    bool Init(bool gles);
    /// Builds the program if it still waits; false when it did not.
    bool BuildDeferred();
    void AddShadow(const glm::vec3& ground, float radius, float alpha);
    /// Quads facing the camera of `view`.
    void AddBillboards(const std::vector<Billboard>& particles, const glm::mat4& view,
                       bool additive);
    /// Each draws its list in one call (none when it is empty), depth tested, not written.
    void DrawShadows(const glm::mat4& viewProj, FrameStats& stats);
    void DrawParticles(const glm::mat4& viewProj, FrameStats& stats);
    void Clear();

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    void Draw(const std::vector<Vertex>& vertices, bool additive, const glm::mat4& viewProj,
              FrameStats& stats);

    std::unique_ptr<Shader> shader_;
    uint32_t vao_ = 0, vbo_ = 0, softDisc_ = 0;
    std::vector<Vertex> alpha_, additive_, shadows_;
};

}  // namespace engine::gl
