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

#include <cmath>
#include <string>

namespace game {
namespace {

// Each root grows up to _MaxBladesPerVertex blades of _MaxSegmentsPerBlade segments; a
// blade is a strip of quads narrowing to a one-triangle tip (2 x segments - 1 triangles).
// A triangle record is 27 words: three vertices of position (3), normal (3), across-blade
// coordinate, height along the blade (0 root, 1 tip) and an RGBA8 colour. Far blades fade
// out by shrinking and thinning, so nothing past _MaxFadeDist costs a triangle.
const char* kGrassCompute = R"(
struct SourceVertex { float px, py, pz, nx, ny, nz, u, v, r, g, b; };
struct DrawTriangle { uint d[27]; };
layout(std430, binding = 0) readonly buffer _SourceVertices { SourceVertex sourceVertices[]; };
layout(std430, binding = 1) writeonly buffer _DrawTriangles { DrawTriangle drawTriangles[]; };
layout(std430, binding = 2) buffer _DrawTrianglesCounter { uint drawTriangleCount; };
layout(std430, binding = 3) buffer _IndirectArgsBuffer {
    uint vertexCount; uint instanceCount; uint firstVertex; uint firstInstance;
};
uniform int _NumSourceVertices;
uniform int _MaxBladesPerVertex;
uniform int _MaxSegmentsPerBlade;
uniform mat4 _LocalToWorld;
uniform float _Time;
uniform float _GrassRandomHeight;
uniform float _WindSpeed;
uniform float _WindStrength;
uniform float _InteractorRadius;
uniform float _InteractorStrength;
uniform float _BladeRadius;
uniform float _BladeForward;
uniform float _BladeCurve;
uniform float _BottomWidth;
uniform float _MinFadeDist;
uniform float _MaxFadeDist;
uniform vec4 _PositionMoving;
uniform vec4 _CameraPositionWS;

float Hash(vec3 p) {
    p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

uint gTri;
uint gWord;
void Put(vec3 p, vec3 n, float u, float t, uint color) {
    uint base = gWord;
    drawTriangles[gTri].d[base + 0u] = floatBitsToUint(p.x);
    drawTriangles[gTri].d[base + 1u] = floatBitsToUint(p.y);
    drawTriangles[gTri].d[base + 2u] = floatBitsToUint(p.z);
    drawTriangles[gTri].d[base + 3u] = floatBitsToUint(n.x);
    drawTriangles[gTri].d[base + 4u] = floatBitsToUint(n.y);
    drawTriangles[gTri].d[base + 5u] = floatBitsToUint(n.z);
    drawTriangles[gTri].d[base + 6u] = floatBitsToUint(u);
    drawTriangles[gTri].d[base + 7u] = floatBitsToUint(t);
    drawTriangles[gTri].d[base + 8u] = color;
    gWord += 9u;
}

bool Begin() {
    gTri = atomicAdd(drawTriangleCount, 1u);
    gWord = 0u;
    if (gTri >= uint(drawTriangles.length()))
        return false;
    atomicAdd(vertexCount, 3u);
    return true;
}

void Main() {
    uint id = gl_GlobalInvocationID.x;
    if (id >= uint(_NumSourceVertices))
        return;
    SourceVertex sv = sourceVertices[id];
    vec3 rootOS = vec3(sv.px, sv.py, sv.pz);
    vec3 root = (_LocalToWorld * vec4(rootOS, 1.0)).xyz;
    vec3 up = normalize(mat3(_LocalToWorld) * vec3(sv.nx, sv.ny, sv.nz) + vec3(0.0, 1e-4, 0.0));
    float fade = 1.0 - smoothstep(_MinFadeDist, _MaxFadeDist, distance(root, _CameraPositionWS.xyz));
    if (fade <= 0.02)
        return;
    uint color = packUnorm4x8(vec4(clamp(vec3(sv.r, sv.g, sv.b), 0.0, 1.0), 1.0));
    int blades = max(1, int(ceil(float(max(1, _MaxBladesPerVertex)) * fade)));
    int segments = max(1, _MaxSegmentsPerBlade);
    float curve = max(_BladeCurve, 0.0);

    for (int b = 0; b < blades; ++b) {
        float s = float(b) * 7.31;
        vec3 rnd = vec3(Hash(rootOS + s), Hash(rootOS + s + 3.17), Hash(rootOS + s + 5.93));
        float a = rnd.x * 6.2831853;
        vec3 base = root + vec3(cos(a), 0.0, sin(a)) * sqrt(rnd.y) * _BladeRadius;
        float facing = rnd.z * 6.2831853;
        vec3 side = vec3(cos(facing), 0.0, sin(facing));
        vec3 fwd = cross(side, up);
        float height = max(sv.v, 0.0) * (1.0 + (rnd.y * 2.0 - 1.0) * _GrassRandomHeight) * fade;
        float width = _BottomWidth * max(sv.u, 0.0) * mix(0.6, 1.0, fade);
        if (height <= 1e-3 || width <= 1e-4)
            continue;

        float phase = dot(base.xz, vec2(0.35, 0.21));
        float tt = _Time * _WindSpeed * 0.2;
        vec3 wind = vec3(sin(tt + phase) + 0.35 * sin(tt * 2.3 + phase * 1.7), 0.0,
                         0.5 * sin(tt * 0.7 + phase * 1.3 + 1.7)) * _WindStrength * 4.0;
        vec3 away = base - _PositionMoving.xyz;
        away.y = 0.0;
        float dist = length(away);
        float push = _InteractorRadius > 0.0
            ? (1.0 - clamp(dist / _InteractorRadius, 0.0, 1.0)) * _InteractorStrength : 0.0;
        push = clamp(push, 0.0, 1.5);
        vec3 bend = wind + (dist > 1e-4 ? away / dist : fwd) * push;
        float droop = 1.0 - 0.5 * min(push, 1.0);

        vec3 prevL = vec3(0.0), prevR = vec3(0.0);
        float prevT = 0.0;
        for (int i = 0; i <= segments; ++i) {
            float t = float(i) / float(segments);
            float lean = t > 0.0 ? pow(t, curve) * _BladeForward : 0.0;
            vec3 p = base + up * (t * height * droop) + (fwd * lean + bend * t * t) * height;
            if (i == segments) {
                if (Begin()) {
                    Put(prevL, up, -1.0, prevT, color);
                    Put(p, up, 0.0, 1.0, color);
                    Put(prevR, up, 1.0, prevT, color);
                }
                break;
            }
            float w = width * (1.0 - t) * 0.5;
            vec3 l = p - side * w, r = p + side * w;
            if (i > 0) {
                if (Begin()) {
                    Put(prevL, up, -1.0, prevT, color);
                    Put(l, up, -1.0, t, color);
                    Put(r, up, 1.0, t, color);
                }
                if (Begin()) {
                    Put(prevL, up, -1.0, prevT, color);
                    Put(r, up, 1.0, t, color);
                    Put(prevR, up, 1.0, prevT, color);
                }
            }
            prevL = l;
            prevR = r;
            prevT = t;
        }
    }
}
)";

const char* kGrassVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aBlade;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vBlade;
out vec3 vColor;
void main() {
    vWorld = aPos;
    vNormal = aNormal;
    vBlade = aBlade;
    vColor = aColor.rgb;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The renderer's toon bands on the ground's normal, a stepped darkening toward the roots in
// place of shadowing, a lit tip, and the same fog into the sky.
const char* kGrassFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vBlade;
in vec3 vColor;
uniform vec4 _TopTint;
uniform vec4 _BottomTint;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    float t = clamp(vBlade.y, 0.0, 1.0);
    vec3 base = mix(_BottomTint.rgb, _TopTint.rgb, smoothstep(0.0, 1.0, t)) * vColor;
    vec3 n = normalize(vNormal);
    float ndl = dot(n, uLightDir);
    float light = 0.6 * smoothstep(-0.05, 0.05, ndl) + 0.4 * smoothstep(0.5, 0.58, ndl);
    vec3 amb = uAmbient * mix(0.75, 1.15, n.y * 0.5 + 0.5);
    float occl = mix(0.72, 1.0, smoothstep(0.18, 0.24, t) * 0.5 + smoothstep(0.5, 0.56, t) * 0.5);
    vec3 col = base * (amb + uLightColor * light) * occl;
    col += uLightColor * 0.1 * smoothstep(0.82, 0.88, t);
    col *= 1.0 - 0.12 * abs(vBlade.x);
    float fog = smoothstep(uFog.x, uFog.y, distance(uEye, vWorld));
    fragColor = vec4(mix(col, uFogColor, fog * 0.85), 1.0);
}
)";

uint32_t Step(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

float Unit(uint32_t& s) {
    return float(Step(s) & 0xFFFFFFu) / float(0x1000000);
}

}  // namespace

namespace grass {

engine::ComputeShader* ComputeShaderAsset() {
    static engine::ComputeShader shader("GrassCompute", kGrassCompute, {{"Main", {64, 1, 1}}});
    return &shader;
}

const char* DrawShaderName() {
    static const char* kName = [] {
        engine::DrawShader ds;
        ds.name = "Grass";
        ds.vertexSource = kGrassVs;
        ds.fragmentSource = kGrassFs;
        ds.vertexBuffer = "_DrawTriangles";
        ds.vertexStrideBytes = GrassComputeScript::DRAW_STRIDE / 3;
        using K = engine::DrawAttribute::Kind;
        ds.attributes = {
            {0, 3, K::Float, 0}, {1, 3, K::Float, 12}, {2, 2, K::Float, 24}, {3, 4, K::UNorm8, 32}};
        ds.colorProperties = {"_TopTint", "_BottomTint"};
        engine::RegisterDrawShader(std::move(ds));
        return "Grass";
    }();
    return kName;
}

void PaintRing(engine::Mesh& mesh, float innerRadius, float outerRadius, float spacing,
               glm::vec4 color, uint32_t seed) {
    uint32_t s = seed ? seed : 1u;
    for (float x = -outerRadius; x <= outerRadius; x += spacing)
        for (float z = -outerRadius; z <= outerRadius; z += spacing) {
            const glm::vec3 p{x + (Unit(s) - 0.5f) * spacing, 0.0f, z + (Unit(s) - 0.5f) * spacing};
            const float r = std::sqrt(p.x * p.x + p.z * p.z);
            if (r < innerRadius || r > outerRadius)
                continue;
            // Taller toward the outside, short where it meets the ring.
            const float edge = (r - innerRadius) / std::max(outerRadius - innerRadius, 1e-3f);
            mesh.vertices.push_back(p);
            mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
            mesh.uv.emplace_back(0.8f + 0.4f * Unit(s), 0.3f + 0.45f * std::sqrt(edge));
            const float v = 0.85f + 0.3f * Unit(s);
            mesh.colors.push_back(glm::vec4(glm::vec3(color) * v, 1.0f));
        }
}

}  // namespace grass

void BuildGrassContent(engine::Scene& scene, GameSceneRefs& refs) {
    engine::SceneObject* arenas = scene.Find("Arenas");
    if (!arenas)
        return;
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
    for (int i = 0; i < 4; ++i) {
        engine::SceneObject* arena = arenas->FindInChildren("Arena" + std::to_string(i));
        if (!arena)
            continue;
        engine::SceneObject& field = arena->CreateChild("Grass");
        // Wired while inactive: the renderer starts when it is enabled, with its fields set.
        field.SetActive(false);
        auto* asset = field.AddComponent<GrassMeshAsset>();
        grass::PaintRing(asset->mesh, 9.0f, 14.0f, 0.95f, kLooks[i].paint, 977u + uint32_t(i));
        auto* filter = field.AddComponent<engine::MeshFilter>();
        filter->sharedMesh = &asset->mesh;
        auto* painter = field.AddComponent<GrassPainter>();
        painter->mesh = &asset->mesh;
        painter->filter = filter;
        engine::Material* mat = engine::Material::Shared("grass/arena" + std::to_string(i));
        mat->shader = grass::DrawShaderName();
        auto* g = field.AddComponent<GrassComputeScript>();
        g->grassPainter = painter;
        g->sourceMesh = &asset->mesh;
        g->material = mat;
        g->computeShader = grass::ComputeShaderAsset();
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
