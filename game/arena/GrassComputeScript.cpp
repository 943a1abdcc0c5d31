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
#include <utility>
#include <vector>

namespace game {
namespace {
// Every arena has a field and each enable would say the same, so once per run is enough.
bool gNoComputeLogged = false;
}  // namespace

GrassComputeScript::GrassComputeScript() = default;
GrassComputeScript::~GrassComputeScript() = default;

void GrassComputeScript::OnEnable() {
    if (m_Initialized)
        Release();
    m_MainCamera = engine::Camera::main();

    if (!grassPainter || !sourceMesh || !computeShader || !material) {
        RB_LOG_WARN("grass: {} lacks its painter, mesh, compute shader or material; no grass",
                    gameObject().name);
        return;
    }
    if (!engine::ComputeDevice::current()) {
        if (!std::exchange(gNoComputeLogged, true))
            RB_LOG_INFO(
                "grass: no compute shaders on this device (OpenGL 4.3 or GLES 3.1 needed); "
                "the grass stays off");
        return;
    }
    // The painted mesh is the one on this object's filter; without one there is nothing to
    // grow on.
    const auto* filter = gameObject().GetComponent<engine::MeshFilter>();
    sourceMesh = filter ? filter->sharedMesh : nullptr;
    if (!sourceMesh || sourceMesh->vertexCount() == 0)
        return;
    m_Initialized = true;

    m_InstantiatedComputeShader = computeShader->Instantiate();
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
    m_SourceVertBuffer = std::make_unique<engine::ComputeBuffer>(vertexCount, SOURCE_VERT_STRIDE);
    m_SourceVertBuffer->SetData(vertices);

    const int32_t blades = std::max(1, allowedBladesPerVertex);
    const int32_t segments = std::max(1, allowedSegmentsPerBlade);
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
    m_InstantiatedMaterial->SetBuffer("_DrawTriangles", m_DrawBuffer.get());

    const uint32_t groupWidth = std::max(1u, cs.GetKernelThreadGroupSizes(m_IdGrassKernel).x);
    m_DispatchSize = int32_t((uint32_t(vertexCount) + groupWidth - 1) / groupWidth);

    m_LocalBounds = mesh.bounds();
    m_LocalBounds.Expand(2.0f);
    const glm::mat4 localToWorld = transform().localToWorldMatrix();
    bounds = m_LocalBounds.Transformed(localToWorld);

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

void GrassComputeScript::LateUpdate() {
    if (!m_Initialized)
        return;
    m_DrawBuffer->SetCounterValue(0);
    m_ArgsBuffer->SetData(argsBufferReset.data(), sizeof(argsBufferReset));

    engine::ComputeShader& cs = *m_InstantiatedComputeShader;
    cs.SetFloat("_Time", engine::Time::time);
    const glm::vec3 moving =
        interactor ? interactor->transform().position() + offset : glm::vec3(0.0f);
    cs.SetVector("_PositionMoving", glm::vec4(moving, 0.0f));
    if (m_MainCamera)
        cs.SetVector("_CameraPositionWS", glm::vec4(m_MainCamera->position(), 1.0f));

    cs.Dispatch(m_IdGrassKernel, m_DispatchSize, 1, 1);
    engine::Graphics::DrawProceduralIndirect(*m_InstantiatedMaterial, bounds, *m_ArgsBuffer, 0,
                                             castShadow, true, gameObject().layer);
}

void GrassComputeScript::OnDisable() {
    if (m_Initialized)
        Release();
}

void GrassComputeScript::Release() {
    m_InstantiatedComputeShader.reset();
    if (m_SourceVertBuffer)
        m_SourceVertBuffer->Release();
    if (m_DrawBuffer)
        m_DrawBuffer->Release();
    if (m_ArgsBuffer)
        m_ArgsBuffer->Release();
    m_SourceVertBuffer.reset();
    m_DrawBuffer.reset();
    m_ArgsBuffer.reset();
    m_Initialized = false;
}

}  // namespace game
