#pragma once
// A mesh given as vertex arrays (positions, normals, first texture coordinates, colours,
// triangles), for content that is not one of the primitives, and the component that holds
// one on a scene object. The primitives renderer does not draw these; procedural draws
// (the grass) read them.
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// An axis-aligned box by centre and half size.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
    /// Grows the whole size by `amount` (half of it on each side of each axis).
    void Expand(float amount) { extents += glm::vec3(amount * 0.5f); }
    /// The box around this one after `m`: centre moved as a point, extents from the absolute
    /// values of the transformed half axes.
    Bounds Transformed(const glm::mat4& m) const;
};

class Mesh {
public:
    explicit Mesh(std::string meshName = "Mesh") : name(std::move(meshName)) {}

    std::string name;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;  // empty or one per vertex
    std::vector<glm::vec2> uv;       // empty or one per vertex
    std::vector<glm::vec4> colors;   // empty or one per vertex
    std::vector<int32_t> triangles;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    /// The box around the vertices (empty at the origin for no vertices).
    Bounds bounds() const;
};

/// Holds the mesh of its scene object (not owned).
class MeshFilter : public Component {
public:
    Mesh* sharedMesh = nullptr;
};

}  // namespace engine
