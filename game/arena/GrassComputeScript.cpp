/*
 * Turns each mesh vertex into a small tuft of blades and keeps it drawn while the component is
 * enabled. OnEnable checks its inputs, packs the vertices into source records and then takes one
 * of two paths: with GPU compute it creates the buffers and gives the kernel its settings, without
 * it EnableBlades works out each blade once on the CPU. LateUpdate does nothing until
 * m_Initialized is set, and tells the paths apart by whether m_BladeBuffer exists. Release ends
 * both paths, so an enable after it can start afresh.
 */
#include "game/arena/GrassComputeScript.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "game/arena/GrassPainter.h"
#include "game/arena/ShaderInteractor.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace game {
namespace {
// Every arena has a field and each enable would say the same, so once per run is enough.
bool gNoComputeLogged = false;

float Fract(float x) {
    // Rounding down keeps negative input positive too: -0.25 gives 0.75, where cutting off the
    // whole part would give -0.25.
    return x - std::floor(x);
}

// The kernel's Hash, on the CPU.
float BladeHash(glm::vec3 p) {
    // The result depends on the position alone, so a blade gets the same scatter on every enable
    // without anything being stored.
    p = glm::vec3(Fract(p.x * 0.3183099f + 0.71f), Fract(p.y * 0.3183099f + 0.113f),
                  Fract(p.z * 0.3183099f + 0.419f)) *
        17.0f;
    return Fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

// Red goes in the lowest byte and alpha is always 255: (1, 0.2, 0) becomes 255, 51, 0 and packs to
// 0xFF0033FF. The clamp keeps a channel outside 0..1 from spilling into its neighbour's byte.
uint32_t PackColor(glm::vec3 c) {
    const glm::vec3 q = glm::round(glm::clamp(c, 0.0f, 1.0f) * 255.0f);
    return uint32_t(q.r) | uint32_t(q.g) << 8 | uint32_t(q.b) << 16 | 0xFF000000u;
}
}  // namespace

// Constructor and destructor are defined here because the header only forward-declares Material,
// and its unique_ptr needs the full type to delete it.
GrassComputeScript::GrassComputeScript() = default;
GrassComputeScript::~GrassComputeScript() = default;

void GrassComputeScript::OnEnable() {
    if (m_Initialized)
        Release();

    // The assigned sourceMesh only has to be set at this point; the mesh on the object's filter
    // replaces it further down.
    if (!grassPainter || !sourceMesh || !computeShader || !material) {
        RB_LOG_WARN("grass: {} lacks its painter, mesh, compute shader or material; no grass",
                    gameObject().name);
        return;
    }
    const engine::ComputeDevice* device = engine::ComputeDevice::current();
    if (!device || (!device->hasCompute() && !bladesDrawShader)) {
        if (!std::exchange(gNoComputeLogged, true))
            RB_LOG_INFO("grass: no GPU compute or blade shader here; the grass stays off");
        return;
    }
    // The painted mesh is the one on this object's filter; without one there is nothing to
    // grow on.
    const auto* filter = gameObject().GetComponent<engine::MeshFilter>();
    sourceMesh = filter ? filter->sharedMesh : nullptr;
    if (!sourceMesh || sourceMesh->vertexCount() == 0)
        return;
    // From here on LateUpdate draws and OnDisable releases, so a failure further down has to go
    // through Release() before it returns.
    m_Initialized = true;
    // Looked up only for grass that will grow: the search walks every component.
    m_MainCamera = engine::Camera::main();

    m_InstantiatedComputeShader = computeShader->Instantiate();
    // Tints, buffers and the draw shader are set on a private copy, so other users of the shared
    // material keep their own values.
    m_InstantiatedMaterial = std::make_unique<engine::Material>(*material);
    m_InstantiatedMaterial->instanceOf = material;

    const engine::Mesh& mesh = *sourceMesh;
    const int vertexCount = mesh.vertexCount();
    std::vector<SourceVertex> vertices(static_cast<size_t>(vertexCount));
    for (size_t v = 0; v < vertices.size(); ++v) {
        // Arrays the mesh leaves empty read as up-facing, full-size and white.
        vertices[v].position = mesh.vertices[v];
        vertices[v].normal = v < mesh.normals.size() ? mesh.normals[v] : glm::vec3(0, 1, 0);
        vertices[v].uv = v < mesh.uv.size() ? mesh.uv[v] : glm::vec2(1.0f);
        vertices[v].color = v < mesh.colors.size() ? glm::vec3(mesh.colors[v]) : glm::vec3(1.0f);
    }
    // At least one blade and one segment, because the triangle count 2 * segments - 1 would turn
    // negative for zero segments.
    const int32_t blades = std::max(1, allowedBladesPerVertex);
    const int32_t segments = std::max(1, allowedSegmentsPerBlade);
    m_LocalBounds = mesh.bounds();
    // Blades stand up and lean out beyond the vertices they grow from, so the mesh's own box would
    // be too small for the draw.
    m_LocalBounds.Expand(2.0f);
    bounds = m_LocalBounds.Transformed(transform().localToWorldMatrix());
    if (!device->hasCompute()) {
        EnableBlades(vertices, blades, segments);
        return;
    }

    m_SourceVertBuffer = std::make_unique<engine::ComputeBuffer>(vertexCount, SOURCE_VERT_STRIDE);
    m_SourceVertBuffer->SetData(vertices);
    // A blade of n segments has 2n - 1 triangles, the tip being a single one. With 4 blades of 5
    // segments a vertex needs 4 * 9 = 36, so 1000 vertices need 36000. The product is taken in 64
    // bits and then capped so that the buffer's size in bytes still fits a 32-bit int.
    const int64_t triangles = int64_t(vertexCount) * blades * (2 * int64_t(segments) - 1);
    m_DrawBuffer = std::make_unique<engine::ComputeBuffer>(
        int(std::min<int64_t>(triangles, INT32_MAX / DRAW_STRIDE)), DRAW_STRIDE,
        engine::ComputeBufferType::Append);
    m_DrawBuffer->SetCounterValue(0);
    m_ArgsBuffer = std::make_unique<engine::ComputeBuffer>(
        1, INDIRECT_ARGS_STRIDE, engine::ComputeBufferType::IndirectArguments);

    engine::ComputeShader& cs = *m_InstantiatedComputeShader;
    m_IdGrassKernel = cs.FindKernel("Main");
    if (m_IdGrassKernel < 0) {
        RB_LOG_ERROR("grass: compute shader {} has no kernel Main; no grass", computeShader->name);
        Release();
        return;
    }
    cs.SetBuffer(m_IdGrassKernel, "_SourceVertices", m_SourceVertBuffer.get());
    cs.SetBuffer(m_IdGrassKernel, "_DrawTriangles", m_DrawBuffer.get());
    cs.SetBuffer(m_IdGrassKernel, "_IndirectArgsBuffer", m_ArgsBuffer.get());
    cs.SetInt("_NumSourceVertices", vertexCount);
    cs.SetInt("_MaxBladesPerVertex", blades);
    cs.SetInt("_MaxSegmentsPerBlade", segments);
    // The kernel's output buffer is also the material's input, so the triangles go from dispatch
    // to draw without a trip through the CPU. Both hold a plain pointer; the component keeps the
    // ownership.
    m_InstantiatedMaterial->SetBuffer("_DrawTriangles", m_DrawBuffer.get());

    const uint32_t groupWidth = std::max(1u, cs.GetKernelThreadGroupSizes(m_IdGrassKernel).x);
    // Rounded up so the last, partly filled group still runs: 1000 vertices in groups of 128 take
    // 8 groups, where plain division would give 7 and leave the last 104 vertices bare.
    m_DispatchSize = int32_t((uint32_t(vertexCount) + groupWidth - 1) / groupWidth);

    const glm::mat4 localToWorld = transform().localToWorldMatrix();

    // The matrix and the settings below are handed over once per enable; LateUpdate refreshes only
    // time, interactor and camera. A change to the transform or to a tuning field shows after the
    // next enable.
    cs.SetMatrix("_LocalToWorld", localToWorld);
    cs.SetFloat("_Time", engine::Time::time);
    cs.SetFloat("_GrassRandomHeight", grassRandomHeight);
    cs.SetFloat("_WindSpeed", windSpeed);
    cs.SetFloat("_WindStrength", windStrength);
    cs.SetFloat("_InteractorRadius", affectRadius);
    cs.SetFloat("_InteractorStrength", affectStrength);
    cs.SetFloat("_BladeRadius", bladeRadius);
    cs.SetFloat("_BladeForward", bladeForwardAmount);
    cs.SetFloat("_BladeCurve", std::max(0.0f, bladeCurveAmount));
    cs.SetFloat("_BottomWidth", bottomWidth);
    // The game always runs in play, so the fade distances always apply (FadeInEditor is an
    // editor aid with nothing to do here).
    cs.SetFloat("_MinFadeDist", minFadeDistance);
    cs.SetFloat("_MaxFadeDist", maxFadeDistance);
    cs.SetFloat("_OrthographicCamSize", engine::ShaderGlobals::GetFloat("_OrthographicCamSize"));
    cs.SetVector("_OrthographicCamPos", engine::ShaderGlobals::GetVector("_OrthographicCamPos"));
    m_InstantiatedMaterial->SetColor("_TopTint", topTint);
    m_InstantiatedMaterial->SetColor("_BottomTint", bottomTint);
}

// Lays out roots.size() * blades instances in world space and uploads them once. It needs blades
// and segments of at least 1, which OnEnable ensures, and leaves m_BladeBuffer set, which switches
// LateUpdate to the instanced draw.
void GrassComputeScript::EnableBlades(const std::vector<SourceVertex>& roots, int32_t blades,
                                      int32_t segments) {
    const glm::mat4 localToWorld = transform().localToWorldMatrix();
    std::vector<BladeInstance> instances;
    instances.reserve(roots.size() * size_t(blades));
    for (const SourceVertex& sv : roots) {
        const glm::vec3 root = glm::vec3(localToWorld * glm::vec4(sv.position, 1.0f));
        // The small upward nudge gives a zero normal a direction, straight up, where normalize
        // would otherwise divide by zero.
        const glm::vec3 up =
            glm::normalize(glm::mat3(localToWorld) * sv.normal + glm::vec3(0.0f, 1e-4f, 0.0f));
        const uint32_t color = PackColor(sv.color);
        for (int32_t b = 0; b < blades; ++b) {
            // The kernel's scatter, so both paths grow the same blades.
            const float s = float(b) * 7.31f;
            // Three hashes at different offsets give each blade its own angle, distance and
            // facing. They use the mesh-space position, so the pattern does not depend on where
            // the object stands.
            const glm::vec3 rnd{BladeHash(sv.position + s), BladeHash(sv.position + s + 3.17f),
                                BladeHash(sv.position + s + 5.93f)};
            const float a = rnd.x * 6.2831853f;
            BladeInstance bi;
            // The square root spreads the blades evenly over the disc; without it they would crowd
            // at the root. For rnd.y = 0.25 and a radius of 0.2 the blade stands 0.1 away.
            bi.base =
                root + glm::vec3(std::cos(a), 0.0f, std::sin(a)) * std::sqrt(rnd.y) * bladeRadius;
            bi.up = up;
            // The vertex's uv carries size: y scales the height and x the width, with negatives
            // read as zero. With a random height of 0.25 the factor runs from 0.75 to 1.25, and
            // rnd.y = 0.25 gives 0.875.
            const float height =
                std::max(sv.uv.y, 0.0f) * (1.0f + (rnd.y * 2.0f - 1.0f) * grassRandomHeight);
            bi.blade = {rnd.z * 6.2831853f, height, bottomWidth * std::max(sv.uv.x, 0.0f),
                        float(b)};
            bi.color = color;
            instances.push_back(bi);
        }
    }
    m_BladeCount = int32_t(instances.size());
    // Three vertices for each of the blade's triangles, without sharing: 5 segments make 9
    // triangles and 27 vertices.
    m_VerticesPerBlade = 3 * (2 * segments - 1);
    m_BladeBuffer = std::make_unique<engine::ComputeBuffer>(m_BladeCount, BLADE_STRIDE);
    m_BladeBuffer->SetData(instances);

    m_InstantiatedMaterial = std::make_unique<engine::Material>(*material);
    m_InstantiatedMaterial->instanceOf = material;
    engine::Material& m = *m_InstantiatedMaterial;
    m.shader = bladesDrawShader;
    m.SetBuffer("_Blades", m_BladeBuffer.get());
    m.SetColor("_TopTint", topTint);
    m.SetColor("_BottomTint", bottomTint);
    m.SetFloat("_WindSpeed", windSpeed);
    m.SetFloat("_WindStrength", windStrength);
    m.SetFloat("_InteractorRadius", affectRadius);
    m.SetFloat("_InteractorStrength", affectStrength);
    m.SetFloat("_BladeForward", bladeForwardAmount);
    m.SetFloat("_BladeCurve", std::max(0.0f, bladeCurveAmount));
    m.SetFloat("_Segments", float(segments));
    m.SetFloat("_MaxBlades", float(blades));
    m.SetFloat("_MinFadeDist", minFadeDistance);
    m.SetFloat("_MaxFadeDist", maxFadeDistance);
}

void GrassComputeScript::LateUpdate() {
    if (!m_Initialized)
        return;
    // Without an interactor the position is the world origin, and the offset is not applied.
    const glm::vec3 moving =
        interactor ? interactor->transform().position() + offset : glm::vec3(0.0f);
    if (m_BladeBuffer) {
        engine::Material& m = *m_InstantiatedMaterial;
        m.SetFloat("_Time", engine::Time::time);
        m.SetColor("_PositionMoving", glm::vec4(moving, 0.0f));
        if (m_MainCamera)
            m.SetColor("_CameraPositionWS", glm::vec4(m_MainCamera->position(), 1.0f));
        // The blade buffer stays as it was uploaded; only the material values above change from
        // frame to frame.
        engine::Graphics::DrawInstanced(m, bounds, m_VerticesPerBlade, m_BladeCount,
                                        gameObject().layer);
        return;
    }
    // Both resets must come before the dispatch. An append buffer keeps its counter between
    // dispatches, so without this the new triangles would pile up behind last frame's until it was
    // full.
    m_DrawBuffer->SetCounterValue(0);
    m_ArgsBuffer->SetData(argsBufferReset.data(), sizeof(argsBufferReset));

    engine::ComputeShader& cs = *m_InstantiatedComputeShader;
    cs.SetFloat("_Time", engine::Time::time);
    cs.SetVector("_PositionMoving", glm::vec4(moving, 0.0f));
    if (m_MainCamera)
        cs.SetVector("_CameraPositionWS", glm::vec4(m_MainCamera->position(), 1.0f));

    // The dispatch goes first because the draw reads the triangles and the arguments from the
    // buffers bound to the kernel.
    cs.Dispatch(m_IdGrassKernel, m_DispatchSize, 1, 1);
    engine::Graphics::DrawProceduralIndirect(*m_InstantiatedMaterial, bounds, *m_ArgsBuffer, 0,
                                             castShadow, true, gameObject().layer);
}

void GrassComputeScript::OnDisable() {
    if (m_Initialized)
        Release();
}

// Every buffer is checked for null, so this also works after a half-finished OnEnable and when
// called twice. Dropping m_BladeBuffer matters beyond memory, since LateUpdate picks its path by
// it.
void GrassComputeScript::Release() {
    m_InstantiatedComputeShader.reset();
    if (m_SourceVertBuffer)
        m_SourceVertBuffer->Release();
    if (m_DrawBuffer)
        m_DrawBuffer->Release();
    if (m_ArgsBuffer)
        m_ArgsBuffer->Release();
    if (m_BladeBuffer)
        m_BladeBuffer->Release();
    m_BladeBuffer.reset();
    m_BladeCount = 0;
    m_SourceVertBuffer.reset();
    m_DrawBuffer.reset();
    m_ArgsBuffer.reset();
    m_Initialized = false;
}

}  // namespace game
