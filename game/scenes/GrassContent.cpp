/*
 * Plants a ring of grass in each arena and sets up the components that draw it. Roots are
 * scattered by a small seeded random generator into a mesh owned by the field object, and the
 * filter, painter and renderer of that field all point at this one mesh. The compute shader and
 * the two draw shaders are created on first use and shared by the fields. Arenas and player must
 * already exist when the fields are built.
 */
#include "game/scenes/GrassContent.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ComputeShader.h"
#include "engine/render/Material.h"
#include "game/arena/GrassComputeScript.h"
#include "game/arena/GrassPainter.h"
#include "game/arena/ShaderInteractor.h"
#include "game/scenes/GameSceneRefs.h"
#include "game/scenes/detail/GrassShaders.h"  // generated from game/scenes/shaders/

#include <cmath>
#include <string>

namespace game {
namespace {

// A xorshift generator that advances the caller's state in place: state 1 becomes 270369. A
// nonzero state never reaches zero, but a zero state stays zero for ever.
uint32_t Step(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Keeps the low 24 bits, which a float holds exactly, so the result lies in [0, 1) and cannot
// round up to 1. From state 1 the first value is 270369 / 16777216, about 0.016.
float Unit(uint32_t& s) {
    return float(Step(s) & 0xFFFFFFu) / float(0x1000000);
}

}  // namespace

namespace grass {

engine::ComputeShader* ComputeShaderAsset() {
    static engine::ComputeShader shader("GrassCompute", shaders::kGrassComp,
                                        {{"Main", {64, 1, 1}}});
    return &shader;
}

const char* DrawShaderName() {
    // The initialiser of a function static runs once, so repeated calls return the name without
    // registering the shader again.
    static const char* kName = [] {
        engine::DrawShader ds;
        ds.name = "Grass";
        ds.vertexSource = shaders::kGrassVert;
        ds.fragmentSource = shaders::kGrassFrag;
        ds.vertexBuffer = "_DrawTriangles";
        // A draw record holds a whole triangle, so one vertex takes a third of it.
        ds.vertexStrideBytes = GrassComputeScript::DRAW_STRIDE / 3;
        using K = engine::DrawAttribute::Kind;
        // Byte offsets run back to back: 12 + 12 + 8 + 4 bytes, 36 per vertex. They have to agree
        // with what the compute shader writes.
        ds.attributes = {
            {0, 3, K::Float, 0}, {1, 3, K::Float, 12}, {2, 2, K::Float, 24}, {3, 4, K::UNorm8, 32}};
        ds.colorProperties = {"_TopTint", "_BottomTint"};
        engine::RegisterDrawShader(std::move(ds));
        return "Grass";
    }();
    return kName;
}

const char* BladesDrawShaderName() {
    static const char* kName = [] {
        engine::DrawShader ds;
        ds.name = "GrassBlades";
        ds.vertexSource = shaders::kGrassBladesVert;
        ds.fragmentSource = shaders::kGrassFrag;
        ds.vertexBuffer = "_Blades";
        ds.vertexStrideBytes = GrassComputeScript::BLADE_STRIDE;
        // Attributes advance once per blade instead of once per vertex, so the stride is the full
        // blade record, not a third of it.
        ds.perInstance = true;
        using K = engine::DrawAttribute::Kind;
        // The third attribute has four floats here, which moves the packed colour to offset 40 and
        // ends the fields at byte 44.
        ds.attributes = {
            {0, 3, K::Float, 0}, {1, 3, K::Float, 12}, {2, 4, K::Float, 24}, {3, 4, K::UNorm8, 40}};
        ds.colorProperties = {"_TopTint", "_BottomTint", "_PositionMoving", "_CameraPositionWS"};
        ds.floatProperties = {"_Time",
                              "_WindSpeed",
                              "_WindStrength",
                              "_InteractorRadius",
                              "_InteractorStrength",
                              "_BladeForward",
                              "_BladeCurve",
                              "_Segments",
                              "_MaxBlades",
                              "_MinFadeDist",
                              "_MaxFadeDist"};
        engine::RegisterDrawShader(std::move(ds));
        return "GrassBlades";
    }();
    return kName;
}

// Walks a square grid covering the outer circle, jitters each point and keeps those that land in
// the ring. Roots are appended to whatever the mesh already holds, and the same arguments give the
// same roots. The spacing must be positive, or the loops never end.
void PaintRing(engine::Mesh& mesh, float innerRadius, float outerRadius, float spacing,
               glm::vec4 color, uint32_t seed) {
    // Zero would freeze the generator and give every root the same jitter, so it is replaced by 1.
    uint32_t s = seed ? seed : 1u;
    for (float x = -outerRadius; x <= outerRadius; x += spacing)
        for (float z = -outerRadius; z <= outerRadius; z += spacing) {
            // Shifts each axis by at most half a cell, 0.475 for a spacing of 0.95. The braces
            // guarantee that x draws its random number before z.
            const glm::vec3 p{x + (Unit(s) - 0.5f) * spacing, 0.0f, z + (Unit(s) - 0.5f) * spacing};
            const float r = std::sqrt(p.x * p.x + p.z * p.z);
            // A rejected point has already used two random numbers, so changing a radius also
            // reshuffles the roots that remain.
            if (r < innerRadius || r > outerRadius)
                continue;
            // Taller toward the outside, short where it meets the ring.
            const float edge = (r - innerRadius) / std::max(outerRadius - innerRadius, 1e-3f);
            // The four arrays run in parallel: each kept root adds exactly one entry to each.
            mesh.vertices.push_back(p);
            mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
            // Width varies from 0.8 to 1.2. Height climbs from 0.3 to 0.75, fastest near the inner
            // edge: in a ring from 9 to 14, a root at 10.25 has edge 0.25 and height 0.525.
            mesh.uv.emplace_back(0.8f + 0.4f * Unit(s), 0.3f + 0.45f * std::sqrt(edge));
            // One factor scales all three channels, so roots differ in brightness but keep their
            // hue; the alpha passed in is ignored.
            const float v = 0.85f + 0.3f * Unit(s);
            mesh.colors.push_back(glm::vec4(glm::vec3(color) * v, 1.0f));
        }
}

}  // namespace grass

void BuildGrassContent(engine::Scene& scene, GameSceneRefs& refs) {
    engine::SceneObject* arenas = scene.Find("Arenas");
    if (!arenas)
        return;
    // One interactor on the player serves all the fields; without a player they get null.
    ShaderInteractor* interactor =
        refs.player ? refs.player->AddComponent<ShaderInteractor>() : nullptr;
    struct Look {
        glm::vec4 top, bottom, paint;
    };
    // Per arena: a fresh dojo lawn, street weeds, dune grass, scorched tufts.
    static const Look kLooks[4] = {
        {{0.62f, 0.95f, 0.32f, 1}, {0.2f, 0.5f, 0.2f, 1}, {1, 1, 1, 1}},
        {{0.8f, 0.92f, 0.38f, 1}, {0.32f, 0.5f, 0.2f, 1}, {1, 1, 1, 1}},
        {{0.95f, 0.9f, 0.5f, 1}, {0.5f, 0.6f, 0.28f, 1}, {1, 1, 1, 1}},
        {{0.75f, 0.42f, 0.18f, 1}, {0.25f, 0.12f, 0.08f, 1}, {1, 1, 1, 1}}};
    // The index ties together the arena's name, its look, its seed and its material. A further
    // arena variant gets no grass until both this bound and the table grow.
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject* arena = arenas->FindInChildren("Arena" + std::to_string(i));
        if (!arena)
            continue;
        engine::SceneObject& field = arena->CreateChild("Grass");
        // Wired while inactive: the renderer starts when it is enabled, with its fields set.
        field.SetActive(false);
        auto* asset = field.AddComponent<GrassMeshAsset>();
        // A different seed per arena, 977 to 980, varies the scatter between arenas while keeping
        // each one the same on every run.
        grass::PaintRing(asset->mesh, 9.0f, 14.0f, 0.95f, kLooks[i].paint, 977u + uint32_t(i));
        auto* filter = field.AddComponent<engine::MeshFilter>();
        filter->sharedMesh = &asset->mesh;
        auto* painter = field.AddComponent<GrassPainter>();
        painter->mesh = &asset->mesh;
        painter->filter = filter;
        // A separate name per arena keeps the fields from sharing one material.
        engine::Material* mat = engine::Material::Shared("grass/arena" + std::to_string(i));
        mat->shader = grass::DrawShaderName();
        auto* g = field.AddComponent<GrassComputeScript>();
        g->grassPainter = painter;
        g->sourceMesh = &asset->mesh;
        g->material = mat;
        g->computeShader = grass::ComputeShaderAsset();
        g->bladesDrawShader = grass::BladesDrawShaderName();
        g->allowedBladesPerVertex = 2;
        g->allowedSegmentsPerBlade = 2;
        g->bladeRadius = 0.3f;
        g->bottomWidth = 0.2f;
        g->bladeForwardAmount = 0.3f;
        g->interactor = interactor;
        g->minFadeDistance = 14.0f;
        g->maxFadeDistance = 26.0f;
        g->topTint = kLooks[i].top;
        g->bottomTint = kLooks[i].bottom;
        field.SetActive(true);
    }
}

}  // namespace game
