/*
 * Builds each primitive shape and checks its geometry from the triangles alone: extents, unit
 * normals, winding and, for closed shapes, the absence of holes. A table gives the expected size
 * of each shape, and one loop applies the same checks to them. A second test keeps the triangle
 * counts within a budget and tries a segment count of zero.
 */
#include "engine/render/PrimitiveMesh.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <map>
#include <tuple>

using engine::BuildPrimitive;
using engine::MeshData;
using engine::PrimitiveShape;

namespace {

// Every triangle must face away from the shape's centre line (back-face culling and the
// outline shell rely on it), and closed shapes must have every edge shared twice.
struct Case {
    PrimitiveShape shape;
    const char* name;
    bool closed;
    glm::vec3 halfExtent;
};

const Case kCases[] = {
    {PrimitiveShape::Box, "box", true, {0.5f, 0.5f, 0.5f}},
    {PrimitiveShape::Sphere, "sphere", true, {0.5f, 0.5f, 0.5f}},
    {PrimitiveShape::Capsule, "capsule", true, {0.5f, 1.0f, 0.5f}},
    {PrimitiveShape::Cylinder, "cylinder", true, {0.5f, 1.0f, 0.5f}},
    {PrimitiveShape::Cone, "cone", true, {0.5f, 0.5f, 0.5f}},
    {PrimitiveShape::Plane, "plane", false, {5.0f, 0.0f, 5.0f}},
};

}  // namespace

TEST(PrimitiveMesh, TrianglesFaceOutwardAndClosedShapesHaveNoHoles) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const MeshData m = BuildPrimitive(c.shape, 12);
        ASSERT_GT(m.triangleCount(), 0u);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The box starts inside out, so the first vertex sets both ends.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(hi[a], c.halfExtent[a], 1e-4f);
            EXPECT_NEAR(lo[a], -c.halfExtent[a], 1e-4f);
        }
        // Edges are counted by the positions of their ends, not by vertex index, because corners
        // may be repeated with different normals or UVs and would then look like open edges.
        std::map<std::tuple<int, int, int, int, int, int>, int> edges;
        // Rounds to a ten-thousandth, so vertices that meet at a seam get the same key despite
        // small float differences.
        auto key = [](glm::vec3 p) {
            return std::make_tuple(int(std::lround(p.x * 1e4f)), int(std::lround(p.y * 1e4f)),
                                   int(std::lround(p.z * 1e4f)));
        };
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const glm::vec3 p[3] = {m.vertices[m.indices[t]].position,
                                    m.vertices[m.indices[t + 1]].position,
                                    m.vertices[m.indices[t + 2]].position};
            // The cross product follows the winding order, which is what culling goes by; the
            // stored normals are not used here.
            const glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
            ASSERT_GT(glm::length(n), 1e-7f) << "degenerate triangle " << t / 3;
            const glm::vec3 centre = (p[0] + p[1] + p[2]) / 3.0f;
            // Outward: away from the y axis on the sides, away from y = 0 on the caps.
            glm::vec3 out = c.shape == PrimitiveShape::Plane ? glm::vec3(0, 1, 0) : centre;
            // A cap triangle near the rim has a centre that points mostly sideways, so the caps
            // are judged by height alone. The plane lies at y = 0, where its centre has no upward
            // part at all, hence the fixed up vector above.
            if (c.shape == PrimitiveShape::Cylinder && std::abs(centre.y) > 0.999f)
                out = {0, centre.y, 0};
            EXPECT_GT(glm::dot(n, out), 0.0f) << "triangle " << t / 3 << " faces inward";
            for (int e = 0; e < 3; ++e) {
                auto a = key(p[e]), b = key(p[(e + 1) % 3]);
                // Neighbours run along a shared edge in opposite directions, so the ends are
                // sorted to make both count as one edge.
                if (b < a)
                    std::swap(a, b);
                ++edges[std::tuple_cat(a, b)];
            }
        }
        if (c.closed) {
            // A count of 1 is the rim of a hole; 3 or more means that extra faces hang on the
            // edge.
            for (const auto& [edge, count] : edges)
                EXPECT_EQ(count, 2) << "an open or over-shared edge";
        }
    }
}

TEST(PrimitiveMesh, SegmentsAreClampedAndKeepTheBudgetSmall) {
    EXPECT_GT(BuildPrimitive(PrimitiveShape::Sphere, 0).triangleCount(), 0u);
    // A character is some fifteen parts; the shapes have to stay in the hundreds.
    EXPECT_LT(BuildPrimitive(PrimitiveShape::Sphere, 14).triangleCount(), 400u);
    EXPECT_LT(BuildPrimitive(PrimitiveShape::Capsule, 12).triangleCount(), 400u);
    // Six faces of two triangles.
    EXPECT_EQ(BuildPrimitive(PrimitiveShape::Box).triangleCount(), 12u);
}
