/*
 * Builds unit primitives as vertices with normals and texture coordinates, plus triangle indices.
 * Boxes and flat shapes are laid out corner by corner; round ones are lists of rings that Revolve
 * sweeps about y, with Cap closing flat ends. Triangles go through Tri, which settles their
 * winding from an outward direction, so the builders need not track corner order. The parts of a
 * shape append to one MeshData, so indices are offset by the vertices already there.
 */
#include "engine/render/PrimitiveMesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Adds a triangle, flipping it if needed so that it faces along `outward`.
void Tri(MeshData& m, uint32_t a, uint32_t b, uint32_t c, const glm::vec3& outward) {
    // The cross product shows which way the face looks, and swapping two corners turns it round.
    // `outward` need not be exact, only within 90 degrees of the true normal.
    const glm::vec3 n = glm::cross(m.vertices[b].position - m.vertices[a].position,
                                   m.vertices[c].position - m.vertices[a].position);
    if (glm::dot(n, outward) < 0.0f)
        std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

uint32_t Vert(MeshData& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

void Box(MeshData& m) {
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // u must be at right angles to n: y serves the sides, but on the top and bottom it would
        // be parallel to n and make the cross product zero.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3{1, 0, 0} : glm::vec3{0, 1, 0};
        const glm::vec3 v = glm::cross(n, u);
        const uint32_t base = static_cast<uint32_t>(m.vertices.size());
        // The corners go round the square as (-,-), (+,-), (+,+), (-,+), so the two triangles
        // share the diagonal from 0 to 2. Each face has its own four vertices, which keeps the
        // edges hard.
        for (int i = 0; i < 4; ++i) {
            const float su = (i == 1 || i == 2) ? 0.5f : -0.5f;
            const float sv = (i >= 2) ? 0.5f : -0.5f;
            Vert(m, n * 0.5f + u * su + v * sv, n, {su + 0.5f, sv + 0.5f});
        }
        Tri(m, base, base + 1, base + 2, n);
        Tri(m, base, base + 2, base + 3, n);
    }
}

// A surface of revolution about y: `profile` gives (radius, y, normal r, normal y) per ring.
struct Ring {
    // The normal parts need not have unit length, as Revolve normalises them.
    float radius, y, nr, ny, v;
};

void Revolve(MeshData& m, const std::vector<Ring>& rings, int segments) {
    const uint32_t base = static_cast<uint32_t>(m.vertices.size());
    // One column more than segments: the last repeats the first position with a texture coordinate
    // of 1 instead of 0, so the texture does not run backwards across the seam.
    const uint32_t cols = static_cast<uint32_t>(segments + 1);
    for (const Ring& r : rings) {
        for (int s = 0; s <= segments; ++s) {
            const float a = glm::two_pi<float>() * float(s) / float(segments);
            const float c = std::cos(a), sn = std::sin(a);
            Vert(m, {r.radius * c, r.y, r.radius * sn},
                 glm::normalize(glm::vec3{r.nr * c, r.ny, r.nr * sn}),
                 {float(s) / float(segments), r.v});
        }
    }
    for (uint32_t i = 0; i + 1 < rings.size(); ++i) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // a and b lie on ring i, c and d on the next one. With 8 segments (9 columns) and base
            // 0, i = 1 and s = 2 give 11, 12, 20 and 21.
            const uint32_t a = base + i * cols + s, b = a + 1, c = a + cols, d = c + 1;
            const glm::vec3 out = m.vertices[a].normal + m.vertices[d].normal;
            // Skip the degenerate halves at the poles.
            if (rings[i].radius > 1e-6f)
                Tri(m, a, b, d, out);
            if (rings[i + 1].radius > 1e-6f)
                Tri(m, a, d, c, out);
        }
    }
}

void Cap(MeshData& m, float radius, float y, float ny, int segments) {
    const glm::vec3 n{0, ny, 0};
    const uint32_t centre = Vert(m, {0, y, 0}, n, {0.5f, 0.5f});
    // The rim gets its own vertices instead of sharing the side's, whose normals point outward
    // rather than along y.
    const uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = glm::two_pi<float>() * float(s) / float(segments);
        Vert(m, {radius * std::cos(a), y, radius * std::sin(a)}, n,
             {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
        Tri(m, centre, first + s, first + s + 1, n);
}

std::vector<Ring> Hemisphere(float radius, float centreY, bool top, int rings, float v0, float v1) {
    std::vector<Ring> out;
    // Both halves run from low to high y, so the capsule can join them end to end.
    for (int i = 0; i <= rings; ++i) {
        const float t = float(i) / float(rings);
        // top: from the equator up to the pole; bottom: from the pole up to the equator.
        const float phi = top ? t * glm::half_pi<float>() : (t - 1.0f) * glm::half_pi<float>();
        const float c = std::cos(phi), s = std::sin(phi);
        out.push_back({radius * c, centreY + radius * s, c, s, v0 + (v1 - v0) * t});
    }
    return out;
}

}  // namespace

MeshData BuildPrimitive(PrimitiveShape shape, int segments) {
    // Three segments are the fewest that enclose a volume. The ring count follows: 16 segments
    // give a sphere 8 bands from pole to pole and each capsule half 4.
    segments = std::max(3, segments);
    const int rings = std::max(2, segments / 2);
    MeshData m;
    switch (shape) {
        case PrimitiveShape::Box:
            Box(m);
            break;
        case PrimitiveShape::Sphere: {
            std::vector<Ring> r;
            for (int i = 0; i <= rings; ++i) {
                // In floats the cosine at a pole can come out tiny rather than zero, which is why
                // Revolve compares radii with 1e-6.
                const float phi =
                    -glm::half_pi<float>() + glm::pi<float>() * float(i) / float(rings);
                r.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi),
                             std::sin(phi), float(i) / float(rings)});
            }
            Revolve(m, r, segments);
            break;
        }
        case PrimitiveShape::Capsule: {
            const int half = std::max(2, rings / 2);
            // Each half ends in a full ring, at y -0.5 and 0.5, and the band Revolve puts between
            // the two is the straight wall. It takes the texture from 0.25 to 0.75.
            std::vector<Ring> r = Hemisphere(0.5f, -0.5f, false, half, 0.0f, 0.25f);
            std::vector<Ring> top = Hemisphere(0.5f, 0.5f, true, half, 0.75f, 1.0f);
            r.insert(r.end(), top.begin(), top.end());
            Revolve(m, r, segments);
            break;
        }
        case PrimitiveShape::Cylinder:
            Revolve(m, {{0.5f, -1.0f, 1, 0, 0}, {0.5f, 1.0f, 1, 0, 1}}, segments);
            Cap(m, 0.5f, 1.0f, 1.0f, segments);
            Cap(m, 0.5f, -1.0f, -1.0f, segments);
            break;
        case PrimitiveShape::Cone: {
            // Slant normal of a cone of radius 0.5 and height 1.
            const float nr = 1.0f, ny = 0.5f;
            // The slant goes 0.5 inward for 1 up, and (1, 0.5) is at right angles to it: -0.5 x 1
            // + 1 x 0.5 = 0. The tip is a ring of radius 0, so each column keeps its own normal
            // there.
            Revolve(m, {{0.5f, -0.5f, nr, ny, 0}, {0.0f, 0.5f, nr, ny, 1}}, segments);
            Cap(m, 0.5f, -0.5f, -1.0f, segments);
            break;
        }
        case PrimitiveShape::Plane:
        case PrimitiveShape::Quad: {
            const float h = shape == PrimitiveShape::Plane ? 5.0f : 0.5f;
            const glm::vec3 n =
                shape == PrimitiveShape::Plane ? glm::vec3{0, 1, 0} : glm::vec3{0, 0, -1};
            // Lays the same four corners in the xz plane for Plane and the xy plane for Quad.
            auto at = [&](float x, float y) {
                return shape == PrimitiveShape::Plane ? glm::vec3{x, 0, y} : glm::vec3{x, y, 0};
            };
            const uint32_t a = Vert(m, at(-h, -h), n, {0, 0});
            const uint32_t b = Vert(m, at(h, -h), n, {1, 0});
            const uint32_t c = Vert(m, at(h, h), n, {1, 1});
            const uint32_t d = Vert(m, at(-h, h), n, {0, 1});
            Tri(m, a, b, c, n);
            Tri(m, a, c, d, n);
            break;
        }
        case PrimitiveShape::Count:
            break;
    }
    return m;
}

}  // namespace engine
