// Shared by the lit pass and the outline pass. Everything per draw arrives as instance
// attributes, so a whole frame of parts is a handful of instanced draws (llvmpipe pays
// per draw call far more than per triangle). The outline pushes the shell out along the
// smoothed normal by a fixed share of the eye distance, so its width stays about the same
// on screen and hard edges (boxes) do not crack.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aSmooth;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iTint;
layout(location = 13) in vec4 iEmissionLit;
layout(location = 14) in vec4 iUvST;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform float uOutline;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vTint;
flat out vec4 vEmissionLit;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 normalMat = mat3(iNormal0, iNormal1, iNormal2);
    vec4 w = model * vec4(aPos, 1.0);
    vNormal = normalize(normalMat * aNormal);
    if (uOutline > 0.0) {
        // aSmooth is longer than 1 at hard corners so every face moves out by the width.
        vec3 s = normalize(normalMat * aSmooth) * length(aSmooth);
        w.xyz += s * uOutline * distance(uEye, w.xyz);
    }
    vWorld = w.xyz;
    vUv = aUv * iUvST.xy + iUvST.zw;
    vColor = iColor;
    vTint = iTint;
    vEmissionLit = iEmissionLit;
    gl_Position = uViewProj * w;
}
