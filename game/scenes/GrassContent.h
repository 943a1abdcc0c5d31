#pragma once
// The painted grass around the ring edge of each arena, bent by the player.
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

namespace engine {
class ComputeShader;
class Scene;
}  // namespace engine

namespace game {

struct GameSceneRefs;

/// Keeps a painted grass mesh alive for its scene object's life.
class GrassMeshAsset : public engine::Component {
public:
    engine::Mesh mesh{"PaintedGrass"};
};

namespace grass {
/// The blade generator (kernel "Main", 64 wide); lives as long as the process.
engine::ComputeShader* ComputeShaderAsset();
/// Registers the grass material's draw shader once; its name for Material::shader.
const char* DrawShaderName();
/// The same for the per-blade instanced shader drawn where compute is missing.
const char* BladesDrawShaderName();
/// Roots scattered over the ring between `innerRadius` and `outerRadius`, about `spacing`
/// apart, coloured with small variations of `color`; uv holds (width, height) scales.
void PaintRing(engine::Mesh& mesh, float innerRadius, float outerRadius, float spacing,
               glm::vec4 color, uint32_t seed);
}  // namespace grass

/// Grass fields under each arena of the scene, with `refs.player` as the interactor.
void BuildGrassContent(engine::Scene& scene, GameSceneRefs& refs);

}  // namespace game
