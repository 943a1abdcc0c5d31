/*
 * Keeps static vertex and index buffers for the primitive shapes and draws a frame's parts from
 * them with instancing. Add queues parts, Prepare turns the queue into sorted instances and
 * groups, and the three draw passes walk those groups, each picking the ones it wants. Prepare
 * must therefore follow the last Add and come before the passes, and DrawOpaque must come before
 * DrawTransparent, which reuses its uniforms. The helpers at the top supply the outline pass with
 * its directions and its width.
 */
#include "engine/render/gl/detail/MeshBatch.h"

#include "engine/render/gl/Shader.h"
#include "engine/render/gl/detail/Shaders.h"  // generated from engine/render/gl/shaders/

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include "engine/render/gl/GlApi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace engine::gl {
namespace {

// Sums the distinct normals of vertices that share a position, for the outline shell.
std::vector<glm::vec3> SmoothNormals(const MeshData& mesh) {
    // Positions are keyed in thousandths of a unit, so corners that differ only by float noise
    // share one sum; 0.5 becomes 500.
    std::map<std::tuple<int, int, int>, glm::vec3> sum;
    auto key = [](const glm::vec3& p) {
        return std::make_tuple(int(std::lround(p.x * 1000)), int(std::lround(p.y * 1000)),
                               int(std::lround(p.z * 1000)));
    };
    for (const MeshVertex& v : mesh.vertices) {
        // A new sum is zero, and 0 < 0 fails the angle test, so the length test is what lets the
        // first normal in. At a box corner (1, 0, 0), (0, 1, 0) and (0, 0, 1) add up to (1, 1, 1).
        glm::vec3& s = sum[key(v.position)];
        // Vertices of one face share a normal; count each direction once per position.
        if (glm::dot(s, v.normal) < 0.999f * glm::length(s) || glm::length(s) < 1e-6f)
            s += v.normal;
    }
    std::vector<glm::vec3> out;
    out.reserve(mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        glm::vec3 s = sum[key(v.position)];
        // Kept unnormalised: at a box corner (1, 1, 1) moves each face out by one width.
        out.push_back(glm::length(s) > 1e-5f ? s : v.normal);
    }
    return out;
}

// Outline width: a share of the screen height (about 2 px at 720p), never under a pixel.
float OutlineWorldPerDistance(const glm::mat4& projection, int sceneHeight) {
    // 720 rows give 2.16 pixels; below about 433 rows the 1.3 floor takes over.
    const float pixels = std::max(1.3f, 0.003f * float(sceneHeight));
    const float focal = std::abs(projection[1][1]) > 1e-6f ? std::abs(projection[1][1]) : 1.0f;
    // World size of that many pixels at distance 1: the view is 2 / focal high there, so 720 rows
    // with a focal of 1 give 2.16 * 2 / 720 = 0.006. The sceneHeight floor of 1 avoids a division
    // by zero.
    return pixels * 2.0f / (focal * float(std::max(sceneHeight, 1)));
}

}  // namespace

MeshBatch::MeshBatch() = default;

MeshBatch::~MeshBatch() {
    for (Buffers& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instanceVbo_);
}

bool MeshBatch::Init(bool gles) {
    toon_ = std::make_unique<Shader>();
    outline_ = std::make_unique<Shader>();
    toon_->Defer("toon", shaders::kMeshVert, shaders::kToonFrag, gles);
    outline_->Defer("outline", shaders::kMeshVert, shaders::kOutlineFrag, gles);
    for (int s = 0; s < static_cast<int>(PrimitiveShape::Count); ++s)
        Upload(static_cast<PrimitiveShape>(s));
    glGenBuffers(1, &instanceVbo_);
    return true;
}

bool MeshBatch::BuildDeferred() {
    // The || stops at the first program that reports a build, so one call builds at most one;
    // repeat until false to finish both.
    return toon_->BuildDeferred() || outline_->BuildDeferred();
}

void MeshBatch::Upload(PrimitiveShape shape) {
    const MeshData mesh = BuildPrimitive(shape, shape == PrimitiveShape::Sphere ? 14 : 12);
    const std::vector<glm::vec3> smooth = SmoothNormals(mesh);
    std::vector<float> interleaved;
    interleaved.reserve(mesh.vertices.size() * 11);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        interleaved.insert(interleaved.end(),
                           {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                            v.normal.z, v.uv.x, v.uv.y, smooth[i].x, smooth[i].y, smooth[i].z});
    }
    Buffers& b = meshes_[static_cast<size_t>(shape)];
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    // The index buffer binding belongs to the VAO, so it is made while the VAO is bound, and
    // drawing later needs only the VAO.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 11 * sizeof(float);
    // Position, normal, uv and smoothed normal make 11 floats, starting at bytes 0, 12, 24 and 32
    // of a 44-byte vertex. The order must match the interleaving above.
    const int sizes[4] = {3, 3, 2, 3};
    size_t offset = 0;
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
        offset += size_t(sizes[i]);
    }
    glBindVertexArray(0);
    b.indexCount = static_cast<int32_t>(mesh.indices.size());
}

// Points the per-instance attributes of the bound VAO at one group's first instance.
// glDrawElementsInstanced has no first-instance argument, so the start goes into the pointers,
// which are set again for each group because groups of one shape share a VAO.
void MeshBatch::BindInstances(size_t byteOffset) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Locations 0 to 3 belong to the mesh vertices. A mat4 takes four locations, one per 16-byte
    // column, hence 4 to 7 for the model.
    const struct {
        GLuint location;
        int size;
        size_t offset;
    } attribs[] = {
        {4, 4, offsetof(Instance, model)},      {5, 4, offsetof(Instance, model) + 16},
        {6, 4, offsetof(Instance, model) + 32}, {7, 4, offsetof(Instance, model) + 48},
        {8, 3, offsetof(Instance, normal0)},    {9, 3, offsetof(Instance, normal1)},
        {10, 3, offsetof(Instance, normal2)},   {11, 4, offsetof(Instance, color)},
        {12, 4, offsetof(Instance, tint)},      {13, 4, offsetof(Instance, emissionLit)},
        {14, 4, offsetof(Instance, uvST)},
    };
    for (const auto& a : attribs) {
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(byteOffset + a.offset));
        glVertexAttribDivisor(a.location, 1);
    }
}

// The shape later indexes meshes_, so an out-of-range value is dropped here.
void MeshBatch::Add(PrimitiveShape shape, const glm::mat4& model, const Surface& surface) {
    if (shape >= PrimitiveShape::Count)
        return;
    draws_.push_back({shape, model, surface});
}

void MeshBatch::Prepare(uint32_t white) {
    // Opaque first, sorted by mesh to keep state changes down; see-through parts last.
    std::stable_sort(draws_.begin(), draws_.end(), [](const Draw& a, const Draw& b) {
        // The grouping loop below uses the same 0.999 limit; if the two differed, see-through and
        // opaque parts would mix and split the runs.
        const bool ta = a.surface.color.a < 0.999f, tb = b.surface.color.a < 0.999f;
        if (ta != tb)
            return !ta;
        if (a.shape != b.shape)
            return a.shape < b.shape;
        if (a.surface.texture != b.surface.texture)
            return a.surface.texture < b.surface.texture;
        return a.surface.outline > b.surface.outline;
    });

    instances_.clear();
    groups_.clear();
    for (const Draw& d : draws_) {
        const bool transparent = d.surface.color.a < 0.999f;
        const uint32_t tex = d.surface.texture ? d.surface.texture : white;
        // See-through parts get no outline, so their outline flag does not split a group either.
        const bool outline = d.surface.outline && !transparent;
        if (groups_.empty() || groups_.back().shape != d.shape || groups_.back().texture != tex ||
            groups_.back().outline != outline || groups_.back().transparent != transparent)
            groups_.push_back({d.shape, tex, outline, transparent, int32_t(instances_.size()), 0});
        // Parts of one group sit side by side in instances_: three of one shape and then two of
        // another give (first 0, count 3) and (first 3, count 2).
        ++groups_.back().count;
        Instance in;
        in.model = d.model;
        // The inverse transpose keeps normals perpendicular under uneven scale: a scale of (2, 1,
        // 1) multiplies them by (0.5, 1, 1). A model with a zero scale has no inverse.
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(d.model)));
        in.normal0 = n[0];
        in.normal1 = n[1];
        in.normal2 = n[2];
        in.color = d.surface.color;
        in.tint = d.surface.tint;
        in.emissionLit = glm::vec4(d.surface.emission, d.surface.lit ? 1.0f : 0.0f);
        in.uvST = {d.surface.uvScale, d.surface.uvOffset};
        instances_.push_back(in);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);
}

// The caller sets the program and, for the toon passes, the texture; this sets only the geometry
// and instances.
void MeshBatch::DrawGroup(const Group& g, FrameStats& stats) {
    const Buffers& mb = meshes_[static_cast<size_t>(g.shape)];
    glBindVertexArray(mb.vao);
    BindInstances(size_t(g.first) * sizeof(Instance));
    glDrawElementsInstanced(GL_TRIANGLES, mb.indexCount, GL_UNSIGNED_INT, nullptr, g.count);
    ++stats.drawCalls;
    stats.triangles += int64_t(mb.indexCount / 3) * g.count;
}

void MeshBatch::UseCommon(const Shader& shader, const SceneView& view, float outline) {
    // Uniform calls act on the program in use, so this has to come first.
    shader.Use();
    glUniformMatrix4fv(shader.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniform3fv(shader.Uniform("uEye"), 1, glm::value_ptr(view.eye));
    glUniform1f(shader.Uniform("uOutline"), outline);
}

void MeshBatch::DrawOpaque(const SceneView& view, FrameStats& stats) {
    UseCommon(*toon_, view, 0.0f);
    glUniform3fv(toon_->Uniform("uLightDir"), 1, glm::value_ptr(view.towardLight));
    glUniform3fv(toon_->Uniform("uLightColor"), 1, glm::value_ptr(view.lightColor));
    glUniform3fv(toon_->Uniform("uAmbient"), 1, glm::value_ptr(view.ambient));
    glUniform3fv(toon_->Uniform("uFogColor"), 1, glm::value_ptr(view.fogColor));
    glUniform2f(toon_->Uniform("uFog"), view.fog.x, view.fog.y);
    glUniform1i(toon_->Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    for (const Group& g : groups_) {
        if (g.transparent)
            continue;
        glBindTexture(GL_TEXTURE_2D, g.texture);
        DrawGroup(g, stats);
    }
}

void MeshBatch::DrawOutlines(const SceneView& view, FrameStats& stats) {
    // With front faces culled, only the far side of the grown shell is left, and it shows just
    // around the silhouette. This works only while culling is enabled, and the mode goes back to
    // GL_BACK for the other passes.
    glCullFace(GL_FRONT);
    UseCommon(*outline_, view, OutlineWorldPerDistance(view.projection, view.sceneHeight));
    for (const Group& g : groups_)
        if (g.outline)
            DrawGroup(g, stats);
    glCullFace(GL_BACK);
}

void MeshBatch::DrawTransparent(const SceneView& view, FrameStats& stats) {
    // Blend and depth state change only once a see-through group turns up, and are put back only
    // then.
    bool any = false;
    for (const Group& g : groups_) {
        if (!g.transparent)
            continue;
        if (!any) {
            // The toon program keeps the light set by DrawOpaque; only the camera is set again.
            UseCommon(*toon_, view, 0.0f);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            any = true;
        }
        glBindTexture(GL_TEXTURE_2D, g.texture);
        DrawGroup(g, stats);
    }
    if (any) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

void MeshBatch::Clear() {
    // Groups and instances stay until the next Prepare, so the passes can still draw the prepared
    // frame after this.
    draws_.clear();
}

}  // namespace engine::gl
