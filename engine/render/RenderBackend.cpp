/*
 * Builds the 2D quads on top of a backend's UiTriangles, so rounded corners rest on the same
 * vertex data whichever backend draws; UiRect lists a rectangle's corners and passes them to
 * UiQuad.
 */
#include "engine/render/RenderBackend.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace engine {

void RenderBackend::UiQuad(const std::array<glm::vec2, 4>& corners,
                           const std::array<glm::vec2, 4>& uvs, const glm::vec4& color,
                           uint32_t texture, float radius, float mode) {
    const glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
    // Half-edges taken from corner 0 give the quad its own axes, so `local` stays right when it is
    // rotated; a zero-length edge gets a fixed axis instead of a division by zero.
    const glm::vec2 ax = (corners[1] - corners[0]) * 0.5f, ay = (corners[3] - corners[0]) * 0.5f;
    const float hx = glm::length(ax), hy = glm::length(ay);
    const glm::vec2 ux = hx > 0 ? ax / hx : glm::vec2(1, 0),
                    uy = hy > 0 ? ay / hy : glm::vec2(0, 1);
    std::vector<UiVertex> v(6);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const glm::vec2 p = corners[size_t(order[i])];
        const glm::vec2 rel = p - centre;
        // A 40 by 20 quad with radius 30 gets halfSize (20, 10) and radius 10; a negative radius
        // passes the clamp unchanged, which keeps the heart marker.
        v[size_t(i)] = {p,        uvs[size_t(order[i])],
                        color,    {glm::dot(rel, ux), glm::dot(rel, uy)},
                        {hx, hy}, std::min(radius, std::min(hx, hy)),
                        mode};
    }
    UiTriangles(v, texture);
}

void RenderBackend::UiRect(glm::vec2 min, glm::vec2 max, const glm::vec4& color, float radius,
                           uint32_t texture, glm::vec2 uvMin, glm::vec2 uvMax) {
    UiQuad({min, {max.x, min.y}, max, {min.x, max.y}},
           {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}}, color, texture, radius, 0.0f);
}

}  // namespace engine
