#include "engine/render/gl/GlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/gl/GlCompute.h"
#include "engine/render/gl/Shader.h"

#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>

namespace engine::gl {
namespace {

// Shared by the lit pass and the outline pass. Everything per draw arrives as instance
// attributes, so a whole frame of parts is a handful of instanced draws (llvmpipe pays
// per draw call far more than per triangle). The outline pushes the shell out along the
// smoothed normal by a fixed share of the eye distance, so its width stays about the same
// on screen and hard edges (boxes) do not crack.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aSmooth;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iTint;
layout(location = 13) in vec4 iEmissionLit;
layout(location = 14) in vec4 iUvST;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform float uOutline;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vTint;
flat out vec4 vEmissionLit;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 normalMat = mat3(iNormal0, iNormal1, iNormal2);
    vec4 w = model * vec4(aPos, 1.0);
    vNormal = normalize(normalMat * aNormal);
    if (uOutline > 0.0) {
        // aSmooth is longer than 1 at hard corners so every face moves out by the width.
        vec3 s = normalize(normalMat * aSmooth) * length(aSmooth);
        w.xyz += s * uOutline * distance(uEye, w.xyz);
    }
    vWorld = w.xyz;
    vUv = aUv * iUvST.xy + iUvST.zw;
    vColor = iColor;
    vTint = iTint;
    vEmissionLit = iEmissionLit;
    gl_Position = uViewProj * w;
}
)";

// Two light bands, a hemisphere ambient, a rim on the silhouette and a fog into the sky.
const char* kToonFs = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vTint;
flat in vec4 vEmissionLit;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec4 tex = texture(uTex, vUv);
    vec3 base = vColor.rgb * tex.rgb;
    vec3 col = base;
    if (vEmissionLit.w > 0.5) {
        vec3 n = normalize(vNormal);
        float ndl = dot(n, uLightDir);
        float light = 0.6 * smoothstep(-0.05, 0.05, ndl) + 0.4 * smoothstep(0.5, 0.58, ndl);
        vec3 v = normalize(uEye - vWorld);
        float fres = 1.0 - max(dot(n, v), 0.0);
        float rim = smoothstep(0.6, 0.68, fres) * (0.35 + 0.65 * clamp(ndl + 0.4, 0.0, 1.0));
        vec3 amb = uAmbient * mix(0.75, 1.15, n.y * 0.5 + 0.5);
        col = base * (amb + uLightColor * light) + rim * 0.28 * uLightColor;
    }
    col = col * vTint.rgb + vEmissionLit.rgb;
    float fog = smoothstep(uFog.x, uFog.y, distance(uEye, vWorld));
    fragColor = vec4(mix(col, uFogColor, fog * 0.85), vColor.a * tex.a);
}
)";

// The ink is the part's own colour, darkened.
const char* kOutlineFs = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vTint;
flat in vec4 vEmissionLit;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * vTint.rgb * 0.22, 1.0); }
)";

const char* kFxVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFxFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    float a = texture(uTex, vUv).a * vColor.a;
    fragColor = vec4(vColor.rgb * a, a);
}
)";

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec2 aHalf;
layout(location = 5) in vec2 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec2 vHalf;
out vec2 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vHalf = aHalf;
    vShape = aShape;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 0: image; 1: distance-field text; 2: the same with a dark outline. Corners are cut
// by a rounded-box distance, anti-aliased over one pixel.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec2 vShape;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c;
    if (vShape.y > 0.5) {
        float d = texture(uTex, vUv).r;
        float w = max(fwidth(d) * 0.7, 0.01);
        float fill = smoothstep(0.5 - w, 0.5 + w, d);
        if (vShape.y > 1.5) {
            float edge = smoothstep(0.28 - w, 0.28 + w, d);
            c = vec4(mix(vec3(0.05, 0.04, 0.08), vColor.rgb, fill), vColor.a * edge);
        } else {
            c = vec4(vColor.rgb, vColor.a * fill);
        }
    } else {
        c = texture(uTex, vUv) * vColor;
    }
    if (vShape.x > 0.0) {
        vec2 q = abs(vLocal) - vHalf + vShape.x;
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.x;
        c.a *= clamp(0.5 - dist, 0.0, 1.0);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

const char* kSkyVs = R"(
out float vY;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vY = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(
in float vY;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uHorizon, uTop, smoothstep(0.2, 1.0, vY)), 1.0); }
)";

// Sums the distinct normals of vertices that share a position, for the outline shell.
std::vector<glm::vec3> SmoothNormals(const MeshData& mesh) {
    std::map<std::tuple<int, int, int>, glm::vec3> sum;
    auto key = [](const glm::vec3& p) {
        return std::make_tuple(int(std::lround(p.x * 1000)), int(std::lround(p.y * 1000)),
                               int(std::lround(p.z * 1000)));
    };
    for (const MeshVertex& v : mesh.vertices) {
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
    const float pixels = std::max(1.3f, 0.003f * float(sceneHeight));
    const float focal = std::abs(projection[1][1]) > 1e-6f ? std::abs(projection[1][1]) : 1.0f;
    return pixels * 2.0f / (focal * float(std::max(sceneHeight, 1)));
}

}  // namespace

GlRenderer::GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::Create(bool gles) {
    gles = gles || !epoxy_is_desktop_gl();
    RB_LOG_INFO("render: {} {} on {}", gles ? "OpenGL ES" : "OpenGL",
                reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->Init(gles))
        return nullptr;
    renderer->compute_ = GlComputeDevice::Create(gles, ContextVersion());
    if (renderer->compute_) {
        ComputeDevice::Install(renderer->compute_.get());
        GlRenderer* r = renderer.get();
        r->onOpaqueDrawn = [r] { r->compute_->FlushDraws(*r); };
    }
    return renderer;
}

GlRenderer::~GlRenderer() {
    onOpaqueDrawn = nullptr;
    compute_.reset();
    for (MeshBuffers& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteVertexArrays(1, &fxVao_);
    glDeleteBuffers(1, &fxVbo_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteTextures(1, &white_);
    glDeleteTextures(1, &softDisc_);
    glDeleteFramebuffers(1, &sceneFbo_);
    glDeleteTextures(1, &sceneColor_);
    glDeleteRenderbuffers(1, &sceneDepth_);
}

bool GlRenderer::Init(bool gles) {
    gles_ = gles;
    toon_ = std::make_unique<Shader>();
    outline_ = std::make_unique<Shader>();
    fx_ = std::make_unique<Shader>();
    ui_ = std::make_unique<Shader>();
    sky_ = std::make_unique<Shader>();
    if (!toon_->Build("toon", kMeshVs, kToonFs, gles) ||
        !outline_->Build("outline", kMeshVs, kOutlineFs, gles) ||
        !fx_->Build("fx", kFxVs, kFxFs, gles) || !ui_->Build("ui", kUiVs, kUiFs, gles) ||
        !sky_->Build("sky", kSkyVs, kSkyFs, gles))
        return false;

    for (int s = 0; s < static_cast<int>(PrimitiveShape::Count); ++s)
        UploadMesh(static_cast<PrimitiveShape>(s));

    const uint8_t whitePx[4] = {255, 255, 255, 255};
    white_ = CreateTexture(1, 1, whitePx, false, true);
    constexpr int kDisc = 64;
    std::vector<uint8_t> disc(kDisc * kDisc * 4);
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            const float dx = (x + 0.5f) / kDisc * 2 - 1, dy = (y + 0.5f) / kDisc * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // A full core and a soft rim: reads as a shadow and as a round spark.
            const float t = std::clamp((1.0f - r) / 0.45f, 0.0f, 1.0f);
            const float a = t * t * (3.0f - 2.0f * t);
            uint8_t* p = &disc[(y * kDisc + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(255.0f * a);
        }
    softDisc_ = CreateTexture(kDisc, kDisc, disc.data(), true, false);

    glGenVertexArrays(1, &fxVao_);
    glGenBuffers(1, &fxVbo_);
    glBindVertexArray(fxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FxVertex),
                          reinterpret_cast<void*>(offsetof(FxVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FxVertex),
                          reinterpret_cast<void*>(offsetof(FxVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FxVertex),
                          reinterpret_cast<void*>(offsetof(FxVertex, color)));

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const struct {
        int size;
        size_t offset;
    } uiAttribs[] = {{2, offsetof(UiVertex, position)}, {2, offsetof(UiVertex, uv)},
                     {4, offsetof(UiVertex, color)},    {2, offsetof(UiVertex, local)},
                     {2, offsetof(UiVertex, halfSize)}, {2, offsetof(UiVertex, radius)}};
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, uiAttribs[i].size, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(uiAttribs[i].offset));
    }
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR;
}

void GlRenderer::BindInstances(size_t byteOffset) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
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

void GlRenderer::UploadMesh(PrimitiveShape shape) {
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
    MeshBuffers& b = meshes_[static_cast<size_t>(shape)];
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
    glBindVertexArray(b.vao);
    glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 11 * sizeof(float);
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

uint32_t GlRenderer::CreateTexture(int width, int height, const uint8_t* rgba, bool smooth,
                                   bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

uint32_t GlRenderer::CreateAlphaTexture(int width, int height, const uint8_t* alpha) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

void GlRenderer::DeleteTexture(uint32_t texture) {
    if (texture && texture != white_)
        glDeleteTextures(1, &texture);
}

void GlRenderer::BeginFrame(glm::ivec2 screen, float renderScale) {
    screen_ = glm::max(screen, glm::ivec2(1));
    renderScale = std::clamp(renderScale, 0.1f, 1.0f);
    sceneSize_ = glm::max(glm::ivec2(glm::vec2(screen_) * renderScale + 0.5f), glm::ivec2(1));
    useSceneTarget_ = sceneSize_ != screen_;
    stats_ = {};
    draws_.clear();
    fxAlpha_.clear();
    fxAdditive_.clear();
    shadows_.clear();
    ui_verts_.clear();
    uiBatches_.clear();
}

void GlRenderer::SetCamera(const glm::mat4& view, const glm::mat4& projection,
                           const glm::vec3& eye) {
    view_ = view;
    proj_ = projection;
    viewProj_ = projection * view;
    eye_ = eye;
}

void GlRenderer::SetLight(const glm::vec3& towardLight, const glm::vec3& color,
                          const glm::vec3& ambient) {
    towardLight_ = glm::normalize(towardLight);
    lightColor_ = color;
    ambient_ = ambient;
}

void GlRenderer::SetSky(const glm::vec3& top, const glm::vec3& horizon) {
    skyTop_ = top;
    skyHorizon_ = horizon;
}

void GlRenderer::DrawMesh(PrimitiveShape shape, const glm::mat4& model, const Surface& surface) {
    if (shape >= PrimitiveShape::Count)
        return;
    draws_.push_back({shape, model, surface});
}

void GlRenderer::DrawBlobShadow(const glm::vec3& ground, float radius, float alpha) {
    // Lifted a little so a floor a few centimetres off the feet does not swallow it.
    const glm::vec3 p = ground + glm::vec3(0, 0.04f, 0);
    const glm::vec4 c{0.05f, 0.04f, 0.1f, alpha};
    const FxVertex v[4] = {{p + glm::vec3(-radius, 0, -radius), {0, 0}, c},
                           {p + glm::vec3(radius, 0, -radius), {1, 0}, c},
                           {p + glm::vec3(radius, 0, radius), {1, 1}, c},
                           {p + glm::vec3(-radius, 0, radius), {0, 1}, c}};
    shadows_.insert(shadows_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

void GlRenderer::DrawBillboards(const std::vector<Billboard>& particles, bool additive) {
    const glm::vec3 right{view_[0][0], view_[1][0], view_[2][0]};
    const glm::vec3 up{view_[0][1], view_[1][1], view_[2][1]};
    std::vector<FxVertex>& out = additive ? fxAdditive_ : fxAlpha_;
    for (const Billboard& b : particles) {
        const float c = std::cos(b.rotationRadians), s = std::sin(b.rotationRadians);
        const glm::vec3 r = (right * c + up * s) * (b.size * 0.5f);
        const glm::vec3 u = (up * c - right * s) * (b.size * 0.5f);
        const FxVertex v[4] = {{b.position - r - u, {0, 0}, b.color},
                               {b.position + r - u, {1, 0}, b.color},
                               {b.position + r + u, {1, 1}, b.color},
                               {b.position - r + u, {0, 1}, b.color}};
        out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
}

void GlRenderer::EnsureSceneTarget() {
    if (sceneFbo_ && sceneTargetSize_ == sceneSize_)
        return;
    if (!sceneFbo_) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenTextures(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
    }
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sceneSize_.x, sceneSize_.y, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneSize_.x, sceneSize_.y);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        RB_LOG_ERROR("render: scene target {}x{} is incomplete", sceneSize_.x, sceneSize_.y);
    sceneTargetSize_ = sceneSize_;
}

void GlRenderer::DrawSky() {
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    sky_->Use();
    glUniform3fv(sky_->Uniform("uTop"), 1, glm::value_ptr(skyTop_));
    glUniform3fv(sky_->Uniform("uHorizon"), 1, glm::value_ptr(skyHorizon_));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void GlRenderer::FlushFx(std::vector<FxVertex>& verts, bool additive) {
    if (verts.empty())
        return;
    glDisable(GL_CULL_FACE);  // quads are seen from either side
    fx_->Use();
    glUniformMatrix4fv(fx_->Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform1i(fx_->Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, softDisc_);
    glEnable(GL_BLEND);
    // Premultiplied in the shader: additive adds, the rest blends over.
    glBlendFunc(GL_ONE, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glBindVertexArray(fxVao_);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(FxVertex)), verts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
    ++stats_.drawCalls;
    stats_.triangles += int64_t(verts.size() / 3);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::FinishScene() {
    glBindFramebuffer(GL_FRAMEBUFFER, useSceneTarget_ ? (EnsureSceneTarget(), sceneFbo_) : 0);
    glViewport(0, 0, sceneSize_.x, sceneSize_.y);
    glClearColor(skyHorizon_.r, skyHorizon_.g, skyHorizon_.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // Triangles face outward by cross(b - a, c - a) in a left-handed world; on screen that
    // is clockwise.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    // Opaque first, sorted by mesh to keep state changes down; see-through parts last.
    std::stable_sort(draws_.begin(), draws_.end(), [](const MeshDraw& a, const MeshDraw& b) {
        const bool ta = a.surface.color.a < 0.999f, tb = b.surface.color.a < 0.999f;
        if (ta != tb)
            return !ta;
        if (a.shape != b.shape)
            return a.shape < b.shape;
        if (a.surface.texture != b.surface.texture)
            return a.surface.texture < b.surface.texture;
        return a.surface.outline > b.surface.outline;
    });

    // Groups of one shape, texture and outline choice become one instanced draw each.
    // The instance data of the whole frame goes up in one buffer.
    instances_.clear();
    groups_.clear();
    for (const MeshDraw& d : draws_) {
        const bool transparent = d.surface.color.a < 0.999f;
        const uint32_t tex = d.surface.texture ? d.surface.texture : white_;
        const bool outline = d.surface.outline && !transparent;
        if (groups_.empty() || groups_.back().shape != d.shape || groups_.back().texture != tex ||
            groups_.back().outline != outline || groups_.back().transparent != transparent)
            groups_.push_back({d.shape, tex, outline, transparent, int32_t(instances_.size()), 0});
        ++groups_.back().count;
        Instance in;
        in.model = d.model;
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

    auto drawGroup = [&](const Group& g) {
        const MeshBuffers& mb = meshes_[static_cast<size_t>(g.shape)];
        glBindVertexArray(mb.vao);
        BindInstances(size_t(g.first) * sizeof(Instance));
        glDrawElementsInstanced(GL_TRIANGLES, mb.indexCount, GL_UNSIGNED_INT, nullptr, g.count);
        ++stats_.drawCalls;
        stats_.triangles += int64_t(mb.indexCount / 3) * g.count;
    };

    auto setCommon = [&](const Shader& sh, float outline) {
        sh.Use();
        glUniformMatrix4fv(sh.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
        glUniform3fv(sh.Uniform("uEye"), 1, glm::value_ptr(eye_));
        glUniform1f(sh.Uniform("uOutline"), outline);
    };
    setCommon(*toon_, 0.0f);
    glUniform3fv(toon_->Uniform("uLightDir"), 1, glm::value_ptr(towardLight_));
    glUniform3fv(toon_->Uniform("uLightColor"), 1, glm::value_ptr(lightColor_));
    glUniform3fv(toon_->Uniform("uAmbient"), 1, glm::value_ptr(ambient_));
    glUniform3fv(toon_->Uniform("uFogColor"), 1, glm::value_ptr(skyHorizon_));
    glUniform2f(toon_->Uniform("uFog"), 30.0f, 90.0f);
    glUniform1i(toon_->Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    for (const Group& g : groups_) {
        if (g.transparent)
            continue;
        glBindTexture(GL_TEXTURE_2D, g.texture);
        drawGroup(g);
    }

    // Outline shells: back faces of a slightly grown copy, drawn behind the lit surface.
    glCullFace(GL_FRONT);
    setCommon(*outline_, OutlineWorldPerDistance(proj_, sceneSize_.y));
    for (const Group& g : groups_)
        if (g.outline)
            drawGroup(g);
    glCullFace(GL_BACK);
    if (onOpaqueDrawn)
        onOpaqueDrawn();

    // The sky goes in after the opaque parts, on the far plane, so only the pixels nothing
    // covered pay for it.
    DrawSky();
    FlushFx(shadows_, false);
    glEnable(GL_CULL_FACE);

    // See-through parts over everything opaque, without writing depth.
    bool anyTransparent = false;
    for (const Group& g : groups_) {
        if (!g.transparent)
            continue;
        if (!anyTransparent) {
            setCommon(*toon_, 0.0f);
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            anyTransparent = true;
        }
        glBindTexture(GL_TEXTURE_2D, g.texture);
        drawGroup(g);
    }
    if (anyTransparent) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_CULL_FACE);

    FlushFx(fxAlpha_, false);
    FlushFx(fxAdditive_, true);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);

    if (useSceneTarget_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sceneSize_.x, sceneSize_.y, 0, 0, screen_.x, screen_.y,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, screen_.x, screen_.y);
}

void GlRenderer::UiTriangles(const std::vector<UiVertex>& vertices, uint32_t texture) {
    if (vertices.empty())
        return;
    if (!texture)
        texture = white_;
    if (uiBatches_.empty() || uiBatches_.back().texture != texture)
        uiBatches_.push_back({texture, int32_t(ui_verts_.size()), 0});
    ui_verts_.insert(ui_verts_.end(), vertices.begin(), vertices.end());
    uiBatches_.back().count += int32_t(vertices.size());
}

void GlRenderer::FlushUi() {
    if (ui_verts_.empty())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, screen_.x, screen_.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ui_->Use();
    glUniform2f(ui_->Uniform("uScreen"), float(screen_.x), float(screen_.y));
    glUniform1i(ui_->Uniform("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui_verts_.size() * sizeof(UiVertex)), ui_verts_.data(),
                 GL_STREAM_DRAW);
    for (const UiBatch& b : uiBatches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++stats_.drawCalls;
        stats_.triangles += b.count / 3;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    ui_verts_.clear();
    uiBatches_.clear();
}

void GlRenderer::EndFrame() {
    FlushUi();
}

void GlRenderer::Finish() {
    glFinish();
}

std::vector<uint8_t> GlRenderer::ReadPixels(glm::ivec2* size) const {
    const glm::ivec2 s = screen_;
    std::vector<uint8_t> px(size_t(s.x) * size_t(s.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.x, s.y, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL's rows run bottom-up; image files run top-down.
    const size_t row = size_t(s.x) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < s.y / 2; ++y) {
        uint8_t* a = px.data() + size_t(y) * row;
        uint8_t* b = px.data() + size_t(s.y - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    if (size)
        *size = s;
    return px;
}

}  // namespace engine::gl
