// Each root grows up to _MaxBladesPerVertex blades of _MaxSegmentsPerBlade segments; a
// blade is a strip of quads narrowing to a one-triangle tip (2 x segments - 1 triangles).
// A triangle record is 27 words: three vertices of position (3), normal (3), across-blade
// coordinate, height along the blade (0 root, 1 tip) and an RGBA8 colour. Far blades fade
// out by shrinking and thinning, so nothing past _MaxFadeDist costs a triangle.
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
