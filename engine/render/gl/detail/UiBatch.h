#pragma once
// The 2D pass: the frame's UI triangles in submission order, one draw per run of one
// texture, at full resolution over the finished scene.
#include "engine/render/RenderBackend.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine::gl {

class Shader;

class UiBatch {
public:
    UiBatch();
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    /// Needs a current context. False when the shader does not build.
    bool Init(bool gles);
    /// Joins the previous run when it has the same texture.
    void Add(const std::vector<UiVertex>& vertices, uint32_t texture);
    /// Draws everything added into the default framebuffer and empties the batch.
    void Flush(glm::ivec2 screen, FrameStats& stats);
    void Clear();

private:
    struct Run {
        uint32_t texture;
        int32_t first, count;
    };
    std::unique_ptr<Shader> shader_;
    uint32_t vao_ = 0, vbo_ = 0;
    std::vector<UiVertex> vertices_;
    std::vector<Run> runs_;
};

}  // namespace engine::gl
