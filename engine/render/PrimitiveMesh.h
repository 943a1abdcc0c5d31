#pragma once
// Primitive meshes built on the CPU. Sizes follow the phone engine's primitives: a unit
// cube, a sphere of diameter 1, capsule and cylinder 2 tall and 1 across (along y), a
// cone 1 tall and 1 across, a 10 x 10 plane facing +y. Triangles face outward with
// cross(b - a, c - a) along the outward normal.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace engine {

enum class PrimitiveShape : uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad, Count };

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    size_t triangleCount() const { return indices.size() / 3; }
};

/// `segments` around the axis (at least 3); the budget is kept low for the phone.
MeshData BuildPrimitive(PrimitiveShape shape, int segments = 14);

}  // namespace engine
