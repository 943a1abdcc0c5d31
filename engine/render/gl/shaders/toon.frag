// Two light bands, a hemisphere ambient, a rim on the silhouette and a fog into the sky.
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
