/*
 * Builds the sound icons as plain triangle lists. SpriteGlyph picks the strokes by sprite name,
 * collects them in a Glyph in unit coordinates, then scales and centres them in the given
 * rectangle; an unknown name returns an empty list.
 */
#include "engine/render/SpritePictures.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Glyphs are drawn in a unit square, y up, then fitted into the image's rectangle.
struct Glyph {
    std::vector<glm::vec2> corners;
    // Corners go around the outline in order; the quad is split along a to c into two triangles.
    void Quad(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d) {
        corners.insert(corners.end(), {a, b, c, a, c, d});
    }
    /// A stroke of `width` from `a` to `b`.
    void Line(glm::vec2 a, glm::vec2 b, float width) {
        // The direction turned a quarter turn and cut to half the width, so the stroke is centred
        // on the segment. `a` and `b` must differ, since a zero vector cannot be normalised.
        const glm::vec2 n = glm::normalize(glm::vec2{a.y - b.y, b.x - a.x}) * (width * 0.5f);
        Quad(a - n, b - n, b + n, a + n);
    }
    /// A ring segment around `c` from `inner` to `outer`, `degrees` wide, facing +x.
    void Arc(glm::vec2 c, float inner, float outer, float degrees) {
        constexpr int kSteps = 10;
        const float half = glm::radians(degrees) * 0.5f;
        for (int i = 0; i < kSteps; ++i) {
            // The sweep is centred on +x: 100 degrees runs from -50 to 50 in ten steps of 10,
            // giving 60 vertices.
            const float a0 = -half + 2.0f * half * float(i) / kSteps;
            const float a1 = -half + 2.0f * half * float(i + 1) / kSteps;
            const glm::vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
            Quad(c + d0 * inner, c + d0 * outer, c + d1 * outer, c + d1 * inner);
        }
    }
};

void Speaker(Glyph& g) {
    g.Quad({0.16f, 0.38f}, {0.32f, 0.38f}, {0.32f, 0.62f}, {0.16f, 0.62f});
    g.Quad({0.32f, 0.38f}, {0.50f, 0.20f}, {0.50f, 0.80f}, {0.32f, 0.62f});
}

}  // namespace

std::vector<glm::vec2> SpriteGlyph(std::string_view sprite, glm::vec2 min, glm::vec2 max) {
    Glyph g;
    if (sprite == "sound_on") {
        Speaker(g);
        g.Arc({0.50f, 0.5f}, 0.12f, 0.18f, 100.0f);
        g.Arc({0.50f, 0.5f}, 0.26f, 0.32f, 100.0f);
    } else if (sprite == "sound_off") {
        Speaker(g);
        g.Line({0.60f, 0.36f}, {0.86f, 0.64f}, 0.07f);
        g.Line({0.60f, 0.64f}, {0.86f, 0.36f}, 0.07f);
    } else {
        return {};
    }
    const glm::vec2 size = max - min;
    // The glyph stays square at 80% of the shorter side: a 100 by 50 rectangle gives a side of 40,
    // with margins of 30 and 5. Taking absolute sizes keeps it unmirrored when min and max are
    // swapped.
    const float side = std::min(std::abs(size.x), std::abs(size.y)) * 0.8f;
    const glm::vec2 origin = (min + max) * 0.5f - glm::vec2{side * 0.5f};
    for (glm::vec2& p : g.corners)
        p = origin + p * side;
    return g.corners;
}

}  // namespace engine
