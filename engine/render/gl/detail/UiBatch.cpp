/*
 * Gathers UI triangles into one vertex list with a list of texture runs, then draws them straight
 * to the window. Init must succeed before Flush; Add can be called many times in between, and
 * later triangles cover earlier ones. Flush uploads the list once, draws run by run and empties
 * the batch.
 */
#include "engine/render/gl/detail/UiBatch.h"

#include "engine/render/gl/Shader.h"
#include "engine/render/gl/detail/Shaders.h"  // generated from engine/render/gl/shaders/

#include "engine/render/gl/GlApi.h"

#include <cstddef>

namespace engine::gl {

UiBatch::UiBatch() = default;

UiBatch::~UiBatch() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
}

bool UiBatch::Init(bool gles) {
    shader_ = std::make_unique<Shader>();
    // Built at once rather than deferred, so a failure shows here, before any GL buffer exists.
    if (!shader_->Build("ui", shaders::kUiVert, shaders::kUiFrag, gles))
        return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const struct {
        int size;
        size_t offset;
    } attribs[] = {{2, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, uv)},
                   {4, offsetof(UiVertex, color)},    {2, offsetof(UiVertex, local)},
                   {2, offsetof(UiVertex, halfSize)}, {2, offsetof(UiVertex, radius)}};
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attribs[i].size, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(attribs[i].offset));
    }
    return true;
}

void UiBatch::Add(const std::vector<UiVertex>& vertices, uint32_t texture) {
    // Only the last run is extended, because paint order counts: textures A, B, A make three runs,
    // while A, A, B make two.
    if (runs_.empty() || runs_.back().texture != texture)
        runs_.push_back({texture, int32_t(vertices_.size()), 0});
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    runs_.back().count += int32_t(vertices.size());
}

void UiBatch::Flush(glm::ivec2 screen, FrameStats& stats) {
    if (vertices_.empty())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen.x, screen.y);
    // Paint order alone decides what is on top. Depth test and culling stay off afterwards, so a
    // later 3D pass has to enable them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses a source factor of ONE so that coverage builds up: 0.5 over 0.5 gives 0.75, where
    // GL_SRC_ALPHA would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    shader_->Use();
    glUniform2f(shader_->Uniform("uScreen"), float(screen.x), float(screen.y));
    glUniform1i(shader_->Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(UiVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    for (const Run& r : runs_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
        ++stats.drawCalls;
        stats.triangles += r.count / 3;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    Clear();
}

void UiBatch::Clear() {
    vertices_.clear();
    runs_.clear();
}

}  // namespace engine::gl
