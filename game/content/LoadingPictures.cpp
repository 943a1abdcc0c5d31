/*
 * Paints four background scenes in code and publishes them as pooled textures. Asking for the
 * names only registers a painter with each texture; when a texture's pixels are first read, its
 * painter fills a fresh float canvas, which is then converted to bytes. Painters work from back to
 * front, because each opaque shape covers what lies under it, so the order of calls within a scene
 * decides what is visible. Shapes share one coordinate system, measured in picture heights, and
 * one routine that turns a distance into a soft edge.
 */
#include "game/content/LoadingPictures.h"

#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace game::content {

namespace {

constexpr int kWidth = 384;
constexpr int kHeight = 216;

/// A float canvas, y down, painted with soft-edged shapes and written once to a texture.
class Canvas {
public:
    Canvas() : pixels_(static_cast<size_t>(kWidth * kHeight), glm::vec3(0.0f)) {}

    // y0 and y1 are fractions of the height, and rows outside them are left alone, so several
    // calls can stack bands such as sky, sea and sand. Rows inside are overwritten, not blended,
    // so a gradient must come before the shapes that stand on it.
    void VerticalGradient(glm::vec3 top, glm::vec3 bottom, float y0 = 0.0f, float y1 = 1.0f) {
        for (int y = 0; y < kHeight; ++y) {
            // The lower limit on the divisor avoids a division by zero when y0 equals y1.
            const float v = (static_cast<float>(y) / kHeight - y0) / std::max(y1 - y0, 1e-3f);
            if (v < 0.0f || v > 1.0f)
                continue;
            for (int x = 0; x < kWidth; ++x)
                At(x, y) = glm::mix(top, bottom, v);
        }
    }
    /// Shapes are given in picture units: x in 0..kWidth/kHeight, y in 0..1 (top to bottom).
    void Circle(glm::vec2 c, float r, glm::vec3 colour, float alpha = 1.0f) {
        Shape([&](glm::vec2 p) { return glm::length(p - c) - r; }, colour, alpha);
    }
    void Box(glm::vec2 min, glm::vec2 max, glm::vec3 colour, float alpha = 1.0f) {
        Shape(
            [&](glm::vec2 p) {
                // On each axis this is how far p lies outside the box, negative inside; the larger
                // one decides. For a box from (0, 0) to (1, 1), p = (0.5, 1.2) gives (-0.5, 0.2),
                // so the distance is 0.2.
                const glm::vec2 d = glm::max(min - p, p - max);
                return std::max(d.x, d.y);
            },
            colour, alpha);
    }
    void Capsule(glm::vec2 a, glm::vec2 b, float r, glm::vec3 colour, float alpha = 1.0f) {
        Shape(
            [&](glm::vec2 p) {
                // Finds the nearest point of the segment by projecting p onto it; clamping t gives
                // the round ends. With a = (0, 0), b = (1, 0) and r = 0.1, p = (1.3, 0) has t cut
                // from 1.3 to 1 and a distance of 0.2. The points a and b must differ, as the
                // projection divides by their squared distance.
                const glm::vec2 ab = b - a;
                const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
                return glm::length(p - (a + ab * t)) - r;
            },
            colour, alpha);
    }
    /// A glow that fades with distance from `c`.
    void Glow(glm::vec2 c, float r, glm::vec3 colour, float strength) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Light is added, not mixed, and falls off with the square: halfway out, a quarter
                // of the strength remains. Channels may rise above 1 here.
                const float d = glm::length(Unit(x, y) - c) / r;
                if (d < 1.0f)
                    At(x, y) += colour * strength * (1.0f - d) * (1.0f - d);
            }
    }

    std::vector<uint8_t> Rgba() const {
        std::vector<uint8_t> rgba(pixels_.size() * 4);
        for (size_t i = 0; i < pixels_.size(); ++i) {
            // Brings channels that a glow pushed past 1 back into range, since converting an
            // oversized float to a byte is undefined. Adding 0.5 rounds to the nearest value.
            const glm::vec3 c = glm::clamp(pixels_[i], 0.0f, 1.0f);
            rgba[i * 4 + 0] = static_cast<uint8_t>(c.r * 255.0f + 0.5f);
            rgba[i * 4 + 1] = static_cast<uint8_t>(c.g * 255.0f + 0.5f);
            rgba[i * 4 + 2] = static_cast<uint8_t>(c.b * 255.0f + 0.5f);
            rgba[i * 4 + 3] = 255;
        }
        return rgba;
    }

private:
    static glm::vec2 Unit(int x, int y) {
        // Samples the pixel's centre. Both axes are divided by the height, which keeps circles
        // round and makes x run to about 1.78.
        return {(static_cast<float>(x) + 0.5f) / kHeight, (static_cast<float>(y) + 0.5f) / kHeight};
    }
    glm::vec3& At(int x, int y) { return pixels_[static_cast<size_t>(y * kWidth + x)]; }

    // Signed distance in picture units; a pixel-wide edge is blended for smooth outlines.
    template <class Distance>
    void Shape(Distance distance, glm::vec3 colour, float alpha) {
        const float pixel = 1.0f / kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float d = distance(Unit(x, y));
                if (d > pixel)
                    continue;
                // Coverage is 0.5 on the outline, 1 from half a pixel inside and 0 from half a
                // pixel outside; d = pixel / 4 gives 0.25. The early skip above therefore drops
                // only pixels that would not change.
                const float cover = std::clamp(0.5f - d / pixel, 0.0f, 1.0f) * alpha;
                At(x, y) = glm::mix(At(x, y), colour, cover);
            }
    }

    // Row by row from the top, kWidth colours to a row.
    std::vector<glm::vec3> pixels_;
};

constexpr float kRight = static_cast<float>(kWidth) / kHeight;  // picture width in units
// Half the gap between the two fighters: close enough that a portrait screen, which shows
// only the middle third of the picture, still shows both.
constexpr float kFaceOff = 0.19f;

/// A fighter in a guard stance, `facing` +1 right or -1 left, feet at `base`.
void Fighter(Canvas& c, glm::vec2 base, float facing, float size, glm::vec3 colour) {
    // Maps body coordinates to the picture: x points forward and is mirrored by facing, y points
    // up from the feet and is negated because the canvas runs down. At size 0.62 the top of the
    // head, 0.68 + 0.07, is 0.465 above base.
    auto p = [&](float x, float y) { return base + glm::vec2(x * facing, -y) * size; };
    const float limb = 0.045f * size;
    c.Capsule(p(-0.12f, 0.0f), p(-0.06f, 0.26f), limb, colour);        // back leg
    c.Capsule(p(0.14f, 0.0f), p(0.06f, 0.26f), limb, colour);          // front leg
    c.Capsule(p(0.0f, 0.3f), p(0.03f, 0.56f), 0.085f * size, colour);  // torso
    c.Circle(p(0.05f, 0.68f), 0.07f * size, colour);                   // head
    c.Capsule(p(0.04f, 0.54f), p(0.2f, 0.45f), limb * 0.9f, colour);   // front arm
    c.Capsule(p(0.2f, 0.45f), p(0.22f, 0.58f), limb * 0.9f, colour);
    c.Circle(p(0.23f, 0.6f), 0.045f * size, colour);                 // fist
    c.Capsule(p(0.0f, 0.52f), p(0.1f, 0.42f), limb * 0.9f, colour);  // back arm
    c.Capsule(p(0.1f, 0.42f), p(0.12f, 0.55f), limb * 0.9f, colour);
    c.Circle(p(0.12f, 0.57f), 0.04f * size, colour);
}

/// The ring: a floor band, corner posts and three ropes.
void Ring(Canvas& c, float floorY, glm::vec3 floor, glm::vec3 post, glm::vec3 rope) {
    c.Box({0.0f, floorY}, {kRight, 1.0f}, floor);
    c.Box({0.0f, floorY}, {kRight, floorY + 0.012f}, floor * 1.3f);
    // The posts reach 0.02 into the floor so that no gap shows at their feet.
    for (float x : {0.12f, kRight - 0.12f})
        c.Box({x - 0.018f, floorY - 0.3f}, {x + 0.018f, floorY + 0.02f}, post);
    for (int i = 0; i < 3; ++i) {
        // The ropes lie 0.08, 0.17 and 0.26 above the floor, all below the post tops at 0.3.
        const float y = floorY - 0.08f - 0.09f * static_cast<float>(i);
        c.Box({0.12f, y - 0.006f}, {kRight - 0.12f, y + 0.006f}, rope);
    }
}

void Dusk(Canvas& c) {
    c.VerticalGradient({0.35f, 0.16f, 0.45f}, {1.0f, 0.55f, 0.25f}, 0.0f, 0.72f);
    c.Circle({kRight * 0.5f, 0.62f}, 0.2f, {1.0f, 0.85f, 0.45f});
    c.Glow({kRight * 0.5f, 0.62f}, 0.7f, {1.0f, 0.6f, 0.3f}, 0.35f);
    // Besides forming the skyline, these overlapping circles cover the rows between the sky's end
    // at 0.72 and the floor at 0.78, which would otherwise stay black. They also hide the sun's
    // lower part.
    for (int i = 0; i < 7; ++i) {  // far hills
        const float x = static_cast<float>(i) * 0.32f;
        c.Circle({x, 0.86f}, 0.22f + 0.05f * static_cast<float>(i % 3), {0.3f, 0.14f, 0.3f});
    }
    Ring(c, 0.78f, {0.45f, 0.2f, 0.15f}, {0.15f, 0.08f, 0.1f}, {0.85f, 0.15f, 0.15f});
    Fighter(c, {kRight * 0.5f - kFaceOff, 0.86f}, 1.0f, 0.62f, {0.1f, 0.05f, 0.1f});
    Fighter(c, {kRight * 0.5f + kFaceOff, 0.86f}, -1.0f, 0.62f, {0.1f, 0.05f, 0.1f});
}

void NightStreet(Canvas& c) {
    c.VerticalGradient({0.03f, 0.04f, 0.12f}, {0.12f, 0.1f, 0.3f}, 0.0f, 0.75f);
    c.Circle({0.3f, 0.16f}, 0.07f, {0.92f, 0.92f, 0.8f});
    for (int i = 0; i < 40; ++i) {  // stars from a fixed hash, the same every run
        const float x = static_cast<float>((i * 73) % 97) / 97.0f * kRight;
        const float y = static_cast<float>((i * 37) % 61) / 61.0f * 0.4f;
        c.Circle({x, y}, 0.004f, {0.9f, 0.9f, 1.0f}, 0.8f);
    }
    // The eight widths add up to 1.88, just over the picture's 1.78, so one pass fills the row;
    // the modulo repeats them if the picture gets wider. The last building runs past the right
    // edge, where there are no pixels to paint.
    const float widths[] = {0.2f, 0.28f, 0.18f, 0.3f, 0.22f, 0.26f, 0.2f, 0.24f};
    float x = 0.0f;
    for (int i = 0; x < kRight; ++i) {
        const float w = widths[i % 8];
        // Multiplying by 5 modulo 7 gives the steps 0, 5, 3, 1, 6, 4, 2, 0, so neighbouring roofs
        // differ in height.
        const float top = 0.3f + 0.05f * static_cast<float>((i * 5) % 7);
        c.Box({x, top}, {x + w - 0.01f, 0.8f}, {0.06f, 0.06f, 0.14f});
        // Windows keep at least 0.03 from both sides of the plot. The sum of the scaled positions
        // decides which stay dark, so the pattern is the same on every run.
        for (float wy = top + 0.04f; wy < 0.72f; wy += 0.06f)
            for (float wx = x + 0.03f; wx < x + w - 0.05f; wx += 0.05f)
                if (((static_cast<int>(wx * 97.0f) + static_cast<int>(wy * 53.0f)) % 3) != 0)
                    c.Box({wx, wy}, {wx + 0.02f, wy + 0.025f}, {1.0f, 0.8f, 0.35f}, 0.9f);
        x += w;
    }
    c.Glow({kRight * 0.5f, 0.8f}, 0.6f, {0.9f, 0.3f, 0.6f}, 0.4f);
    Ring(c, 0.8f, {0.16f, 0.16f, 0.2f}, {0.5f, 0.5f, 0.55f}, {0.2f, 0.8f, 0.95f});
    Fighter(c, {kRight * 0.5f - kFaceOff, 0.88f}, 1.0f, 0.6f, {0.02f, 0.02f, 0.05f});
    Fighter(c, {kRight * 0.5f + kFaceOff, 0.88f}, -1.0f, 0.6f, {0.02f, 0.02f, 0.05f});
}

void Beach(Canvas& c) {
    c.VerticalGradient({0.35f, 0.65f, 0.95f}, {0.8f, 0.92f, 1.0f}, 0.0f, 0.55f);
    c.Circle({kRight - 0.35f, 0.16f}, 0.08f, {1.0f, 0.97f, 0.75f});
    c.Glow({kRight - 0.35f, 0.16f}, 0.4f, {1.0f, 0.95f, 0.6f}, 0.3f);
    // Sea and sand take over exactly where the band above ends, at 0.55 and 0.72, leaving no black
    // rows.
    c.VerticalGradient({0.1f, 0.45f, 0.7f}, {0.2f, 0.65f, 0.75f}, 0.55f, 0.72f);
    c.VerticalGradient({0.95f, 0.85f, 0.6f}, {0.85f, 0.7f, 0.45f}, 0.72f, 1.0f);
    // A palm leaning over the sand.
    for (int i = 0; i < 12; ++i) {
        // Squaring t makes the trunk bend more towards its top, which ends at (0.37, 0.4), the
        // point the leaves grow from.
        const float t = static_cast<float>(i) / 11.0f;
        c.Circle({0.25f + 0.12f * t * t, 0.95f - 0.55f * t}, 0.03f - 0.008f * t,
                 {0.4f, 0.26f, 0.12f});
    }
    for (int i = 0; i < 6; ++i) {
        // The angles run from -2.6 to 0.15 radians, where a negative sine points up. Halving the
        // sine flattens the fan and adding 0.12 makes it droop, so the last leaf points right and
        // slightly down.
        const float a = -2.6f + 0.55f * static_cast<float>(i);
        const glm::vec2 top{0.37f, 0.4f};
        c.Capsule(top, top + glm::vec2(std::cos(a), std::sin(a) * 0.5f + 0.12f) * 0.22f, 0.02f,
                  {0.15f, 0.5f, 0.2f});
    }
    Fighter(c, {kRight * 0.5f - kFaceOff, 0.92f}, 1.0f, 0.62f, {0.35f, 0.22f, 0.15f});
    Fighter(c, {kRight * 0.5f + kFaceOff, 0.92f}, -1.0f, 0.62f, {0.35f, 0.22f, 0.15f});
}

void LavaPit(Canvas& c) {
    c.VerticalGradient({0.08f, 0.02f, 0.02f}, {0.4f, 0.08f, 0.03f}, 0.0f, 0.8f);
    for (int i = 0; i < 5; ++i) {  // rock spires
        const float x = 0.15f + static_cast<float>(i) * 0.4f;
        c.Capsule({x, 0.85f}, {x + 0.04f, 0.35f + 0.07f * static_cast<float>(i % 3)}, 0.07f,
                  {0.1f, 0.05f, 0.05f});
    }
    // Painted after the spires so that it covers their feet at 0.85 and they seem to rise out of
    // the lava.
    c.VerticalGradient({1.0f, 0.45f, 0.05f}, {0.8f, 0.15f, 0.02f}, 0.8f, 1.0f);
    for (int i = 0; i < 9; ++i) {  // cracks glowing in the crust
        const float x = static_cast<float>(i) * 0.2f + 0.05f;
        c.Capsule({x, 0.84f + 0.02f * static_cast<float>(i % 2)}, {x + 0.15f, 0.9f}, 0.006f,
                  {1.0f, 0.9f, 0.4f});
    }
    c.Glow({kRight * 0.5f, 1.0f}, 0.9f, {1.0f, 0.4f, 0.1f}, 0.5f);
    // The slab comes after the glow, which would otherwise brighten it, and before the fighters,
    // whose feet at 0.81 rest on it.
    c.Box({kRight * 0.5f - 0.55f, 0.8f}, {kRight * 0.5f + 0.55f, 0.86f}, {0.12f, 0.08f, 0.08f});
    Fighter(c, {kRight * 0.5f - kFaceOff, 0.81f}, 1.0f, 0.6f, {0.03f, 0.01f, 0.01f});
    Fighter(c, {kRight * 0.5f + kFaceOff, 0.81f}, -1.0f, 0.6f, {0.03f, 0.01f, 0.01f});
}

}  // namespace

const std::vector<std::string>& LoadingPictures() {
    static const std::vector<std::string> names = [] {
        // The position in this table becomes the number in the texture name, so reordering it
        // changes which picture a name shows.
        void (*const painters[])(Canvas&) = {Dusk, NightStreet, Beach, LavaPit};
        std::vector<std::string> out;
        for (size_t i = 0; i < std::size(painters); ++i) {
            const std::string name = "LoadingPicture" + std::to_string(i);
            engine::Texture& t = *engine::Texture::Shared(name);
            t.smooth = true;
            // Painted when first drawn: a loading screen shows one of them.
            t.PaintOnFirstRead(kWidth, kHeight, [paint = painters[i]] {
                // The canvas exists only while painting. The closure holds its own copy of the
                // painter's pointer, because the table is gone by the time this runs.
                Canvas canvas;
                paint(canvas);
                return canvas.Rgba();
            });
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

}  // namespace game::content
