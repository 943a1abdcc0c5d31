// Mode 0: image; 1: distance-field text; 2: the same with a dark outline. Corners are cut
// by a rounded-box distance, anti-aliased over one pixel; a negative radius cuts the
// rectangle to a heart instead, so a partial fill keeps the heart's outline.
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec2 vHalf;
in vec2 vShape;
uniform sampler2D uTex;
out vec4 fragColor;

// A diamond with a disc on each upper edge, in units of half the short side (y up).
float heartDistance(vec2 p) {
    const float h = 0.78;        // half the diamond's diagonal
    const float c = -0.9 + h;    // diamond centre: its tip sits near the bottom edge
    p.x = abs(p.x);
    vec2 r = vec2(p.x + p.y - c, p.y - c - p.x) * 0.70710678;
    vec2 q = abs(r) - h * 0.70710678;
    float diamond = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
    float lobe = length(p - vec2(h * 0.5, c + h * 0.5)) - h * 0.70710678;
    return min(diamond, lobe);
}
void main() {
    vec4 c;
    if (vShape.y > 0.5) {
        float d = texture(uTex, vUv).r;
        float w = max(fwidth(d) * 0.7, 0.01);
        float fill = smoothstep(0.5 - w, 0.5 + w, d);
        if (vShape.y > 1.5) {
            float edge = smoothstep(0.28 - w, 0.28 + w, d);
            c = vec4(mix(vec3(0.05, 0.04, 0.08), vColor.rgb, fill), vColor.a * edge);
        } else {
            c = vec4(vColor.rgb, vColor.a * fill);
        }
    } else {
        c = texture(uTex, vUv) * vColor;
    }
    if (vShape.x < 0.0) {
        float unit = min(vHalf.x, vHalf.y);
        float dist = heartDistance(vLocal / max(unit, 1.0)) * unit;
        c.a *= clamp(0.5 - dist, 0.0, 1.0);
    } else if (vShape.x > 0.0) {
        vec2 q = abs(vLocal) - vHalf + vShape.x;
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.x;
        c.a *= clamp(0.5 - dist, 0.0, 1.0);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
