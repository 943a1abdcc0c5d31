// The ink is the part's own colour, darkened.
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vTint;
flat in vec4 vEmissionLit;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * vTint.rgb * 0.22, 1.0); }
