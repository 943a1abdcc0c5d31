#pragma once
// Grows grass on the vertices of the painted mesh of its scene object: a compute kernel
// appends blade triangles to a GPU buffer every frame and the grass material draws them
// with an indirect draw. Without compute on the device every blade is an instance of a
// vertex-shader blade (`bladesDrawShader`), bent and faded by that shader each frame.
#include "engine/core/Component.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class Material;
}  // namespace engine

namespace game {

class GrassPainter;
class ShaderInteractor;

/// One grass root: the record of the source buffer.
struct SourceVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    glm::vec3 color;
};
static_assert(sizeof(SourceVertex) == 44, "the kernel reads 44-byte source records");

/// One blade where compute is missing: its foot, the ground's up, and (facing angle, height,
/// width, index among its root's blades) before the fade; colour as RGBA8.
struct BladeInstance {
    glm::vec3 base;
    glm::vec3 up;
    glm::vec4 blade;
    uint32_t color;
};
static_assert(sizeof(BladeInstance) == 44, "the blade shader reads 44-byte instances");

class GrassComputeScript : public engine::Component {
public:
    static constexpr int SOURCE_VERT_STRIDE = 44;
    static constexpr int DRAW_STRIDE = 108;
    static constexpr int INDIRECT_ARGS_STRIDE = 16;
    static constexpr int BLADE_STRIDE = 44;

    GrassPainter* grassPainter = nullptr;
    engine::Mesh* sourceMesh = nullptr;
    engine::Material* material = nullptr;
    engine::ComputeShader* computeShader = nullptr;
    /// The per-instance draw shader used where compute is missing (null: no grass there).
    const char* bladesDrawShader = nullptr;
    int32_t allowedBladesPerVertex = 4;
    int32_t allowedSegmentsPerBlade = 5;
    float grassRandomHeight = 0.25f;
    float bladeRadius = 0.2f;
    float bladeForwardAmount = 0.38f;
    float bladeCurveAmount = 2.0f;
    float bottomWidth = 0.1f;
    float windSpeed = 10.0f;
    float windStrength = 0.05f;
    ShaderInteractor* interactor = nullptr;
    glm::vec3 offset{0.0f};
    float affectRadius = 1.5f;
    float affectStrength = 1.0f;
    float minFadeDistance = 40.0f;
    float maxFadeDistance = 60.0f;
    bool FadeInEditor = false;
    glm::vec4 topTint{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 bottomTint{0.0f, 0.0f, 1.0f, 1.0f};
    engine::ShadowCastingMode castShadow = engine::ShadowCastingMode::Off;
    engine::Camera* m_MainCamera = nullptr;
    bool m_Initialized = false;
    std::unique_ptr<engine::ComputeBuffer> m_SourceVertBuffer;
    std::unique_ptr<engine::ComputeBuffer> m_DrawBuffer;
    std::unique_ptr<engine::ComputeBuffer> m_ArgsBuffer;
    std::unique_ptr<engine::ComputeBuffer> m_BladeBuffer;  // without compute only
    int32_t m_BladeCount = 0;
    int32_t m_VerticesPerBlade = 0;
    std::unique_ptr<engine::ComputeShader> m_InstantiatedComputeShader;
    std::unique_ptr<engine::Material> m_InstantiatedMaterial;
    int32_t m_IdGrassKernel = 0;
    int32_t m_DispatchSize = 0;
    engine::Bounds m_LocalBounds;
    engine::Bounds bounds;
    std::array<int32_t, 4> argsBufferReset{0, 1, 0, 0};

    GrassComputeScript();
    ~GrassComputeScript() override;

    void OnEnable() override;
    /// Every frame after the updates: reset the buffers, dispatch, draw.
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Release();
    /// The instanced path: blades laid out once, the rest done by the blade shader.
    void EnableBlades(const std::vector<SourceVertex>& roots, int32_t blades, int32_t segments);
};

}  // namespace game
