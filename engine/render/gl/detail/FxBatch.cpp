/*
 * Collects ground shadows and particles as textured quads on the CPU and draws them with one
 * shader, one vertex buffer and one soft round texture. Init has to run first, since it makes the
 * GL objects that drawing uses. In a frame the Add methods append six vertices per quad to one of
 * three lists, and the Draw methods upload and draw those lists. Drawing does not empty them, so
 * without Clear the same quads are drawn again next frame.
 */
#include "engine/render/gl/detail/FxBatch.h"

#include "engine/render/gl/Shader.h"
#include "engine/render/gl/detail/GlTextures.h"
#include "engine/render/gl/detail/Shaders.h"  // generated from engine/render/gl/shaders/

#include <glm/gtc/type_ptr.hpp>
#include "engine/render/gl/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace engine::gl {

FxBatch::FxBatch() = default;

FxBatch::~FxBatch() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteTextures(1, &softDisc_);
}

bool FxBatch::Init(bool gles) {
    shader_ = std::make_unique<Shader>();
    shader_->Defer("fx", shaders::kFxVert, shaders::kFxFrag, gles);
    constexpr int kDisc = 64;
    std::vector<uint8_t> disc(kDisc * kDisc * 4);
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            // Samples at texel centres mapped to -1..1: x = 0 gives -0.984 and x = 63 gives 0.984,
            // so the disc is symmetric.
            const float dx = (x + 0.5f) / kDisc * 2 - 1, dy = (y + 0.5f) / kDisc * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // A full core and a soft rim: reads as a shadow and as a round spark.
            const float t = std::clamp((1.0f - r) / 0.45f, 0.0f, 1.0f);
            // Smoothstep of t: up to r = 0.55 the alpha is full, at r = 0.775 t is 0.5 and the
            // byte is 127, and from r = 1 on it is 0, which leaves the corners clear.
            const float a = t * t * (3.0f - 2.0f * t);
            uint8_t* p = &disc[(y * kDisc + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(255.0f * a);
        }
    softDisc_ = UploadRgbaTexture(kDisc, kDisc, disc.data(), true, false);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // Bound before the pointers are set, because glVertexAttribPointer stores the current array
    // buffer in the VAO.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    return true;
}

bool FxBatch::BuildDeferred() {
    return shader_->BuildDeferred();
}

void FxBatch::AddShadow(const glm::vec3& ground, float radius, float alpha) {
    // Lifted a little so a floor a few centimetres off the feet does not swallow it.
    const glm::vec3 p = ground + glm::vec3(0, 0.04f, 0);
    const glm::vec4 c{0.05f, 0.04f, 0.1f, alpha};
    const Vertex v[4] = {{p + glm::vec3(-radius, 0, -radius), {0, 0}, c},
                         {p + glm::vec3(radius, 0, -radius), {1, 0}, c},
                         {p + glm::vec3(radius, 0, radius), {1, 1}, c},
                         {p + glm::vec3(-radius, 0, radius), {0, 1}, c}};
    shadows_.insert(shadows_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

void FxBatch::AddBillboards(const std::vector<Billboard>& particles, const glm::mat4& view,
                            bool additive) {
    // The first two rows of the view rotation are the camera's right and up axes in world space;
    // glm indexes by column first, hence view[column][row]. This holds for a view without scale.
    const glm::vec3 right{view[0][0], view[1][0], view[2][0]};
    const glm::vec3 up{view[0][1], view[1][1], view[2][1]};
    std::vector<Vertex>& out = additive ? additive_ : alpha_;
    for (const Billboard& b : particles) {
        const float c = std::cos(b.rotationRadians), s = std::sin(b.rotationRadians);
        // Turns both axes within the view plane and halves them, as size is the full edge length:
        // at 90 degrees r points along up and u along -right.
        const glm::vec3 r = (right * c + up * s) * (b.size * 0.5f);
        const glm::vec3 u = (up * c - right * s) * (b.size * 0.5f);
        const Vertex v[4] = {{b.position - r - u, {0, 0}, b.color},
                             {b.position + r - u, {1, 0}, b.color},
                             {b.position + r + u, {1, 1}, b.color},
                             {b.position - r + u, {0, 1}, b.color}};
        out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
}

void FxBatch::DrawShadows(const glm::mat4& viewProj, FrameStats& stats) {
    Draw(shadows_, false, viewProj, stats);
}

void FxBatch::DrawParticles(const glm::mat4& viewProj, FrameStats& stats) {
    // Additive quads go last so their light lands on top of the blended ones instead of being
    // covered by them.
    Draw(alpha_, false, viewProj, stats);
    Draw(additive_, true, viewProj, stats);
}

void FxBatch::Draw(const std::vector<Vertex>& vertices, bool additive, const glm::mat4& viewProj,
                   FrameStats& stats) {
    if (vertices.empty())
        return;
    glDisable(GL_CULL_FACE);  // quads are seen from either side
    shader_->Use();
    glUniformMatrix4fv(shader_->Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(shader_->Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, softDisc_);
    glEnable(GL_BLEND);
    // Premultiplied in the shader: additive adds, the rest blends over.
    glBlendFunc(GL_ONE, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    // Soft quads must not hide each other through the depth buffer. The mask is turned back on
    // below because a depth clear obeys it too; culling stays off after the draw.
    glDepthMask(GL_FALSE);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size()));
    ++stats.drawCalls;
    stats.triangles += int64_t(vertices.size() / 3);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void FxBatch::Clear() {
    alpha_.clear();
    additive_.clear();
    shadows_.clear();
}

}  // namespace engine::gl
