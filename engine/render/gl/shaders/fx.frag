in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    float a = texture(uTex, vUv).a * vColor.a;
    fragColor = vec4(vColor.rgb * a, a);
}
