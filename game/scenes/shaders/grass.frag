// The renderer's toon bands on the ground's normal, a stepped darkening toward the roots in
// place of shadowing, a lit tip, and the same fog into the sky.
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
