// Grass where compute is missing: one instance per blade, its vertices made from gl_VertexID
// in the order grass.comp appends them (a strip of quads narrowing to a one-triangle tip),
// with the kernel's fade, wind and interactor bend. A blade the fade drops collapses to a
// point outside the view. The output feeds grass.frag unchanged.
layout(location = 0) in vec3 aBase;
layout(location = 1) in vec3 aUp;
layout(location = 2) in vec4 aBlade;  // facing, height, width, blade index at its root
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 _PositionMoving;
uniform vec4 _CameraPositionWS;
uniform float _Time;
uniform float _WindSpeed;
uniform float _WindStrength;
uniform float _InteractorRadius;
uniform float _InteractorStrength;
uniform float _BladeForward;
uniform float _BladeCurve;
uniform float _Segments;
uniform float _MaxBlades;
uniform float _MinFadeDist;
uniform float _MaxFadeDist;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vBlade;
out vec3 vColor;

void main() {
    vNormal = aUp;
    vColor = aColor.rgb;
    int segments = max(1, int(_Segments + 0.5));
    int tri = gl_VertexID / 3;
    int corner = gl_VertexID - tri * 3;
    int level;
    float across;
    if (tri >= 2 * (segments - 1)) {
        // The tip: (left, tip, right).
        level = corner == 1 ? segments : segments - 1;
        across = float(corner - 1);
    } else {
        int i = tri / 2 + 1;
        if (tri - (tri / 2) * 2 == 0) {
            // (previous left, left, right)
            level = corner == 0 ? i - 1 : i;
            across = corner == 2 ? 1.0 : -1.0;
        } else {
            // (previous left, right, previous right)
            level = corner == 1 ? i : i - 1;
            across = corner == 0 ? -1.0 : 1.0;
        }
    }

    float near = distance(aBase, _CameraPositionWS.xyz);
    float fade = 1.0 - smoothstep(_MinFadeDist, _MaxFadeDist, near);
    int blades = max(1, int(ceil(max(1.0, _MaxBlades) * fade)));
    float height = aBlade.y * fade;
    float width = aBlade.z * mix(0.6, 1.0, fade);
    if (fade <= 0.02 || int(aBlade.w + 0.5) >= blades || height <= 1e-3 || width <= 1e-4) {
        vWorld = aBase;
        vBlade = vec2(0.0);
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }

    vec3 up = aUp;
    vec3 side = vec3(cos(aBlade.x), 0.0, sin(aBlade.x));
    vec3 fwd = cross(side, up);
    float curve = max(_BladeCurve, 0.0);
    float phase = dot(aBase.xz, vec2(0.35, 0.21));
    float tt = _Time * _WindSpeed * 0.2;
    vec3 wind = vec3(sin(tt + phase) + 0.35 * sin(tt * 2.3 + phase * 1.7), 0.0,
                     0.5 * sin(tt * 0.7 + phase * 1.3 + 1.7)) * _WindStrength * 4.0;
    vec3 away = aBase - _PositionMoving.xyz;
    away.y = 0.0;
    float dist = length(away);
    float push = _InteractorRadius > 0.0
        ? (1.0 - clamp(dist / _InteractorRadius, 0.0, 1.0)) * _InteractorStrength : 0.0;
    push = clamp(push, 0.0, 1.5);
    vec3 bend = wind + (dist > 1e-4 ? away / dist : fwd) * push;
    float droop = 1.0 - 0.5 * min(push, 1.0);

    float t = float(level) / float(segments);
    float lean = t > 0.0 ? pow(t, curve) * _BladeForward : 0.0;
    vec3 p = aBase + up * (t * height * droop) + (fwd * lean + bend * t * t) * height;
    p += side * (width * (1.0 - t) * 0.5 * across);
    vWorld = p;
    vBlade = vec2(across, t);
    gl_Position = uViewProj * vec4(p, 1.0);
}
