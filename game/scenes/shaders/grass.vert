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
