/*
 * Computes axis-aligned boxes, either from a mesh's vertices, rescanned on each call, or from
 * another box under an affine transform.
 */
#include "engine/render/Mesh.h"

#include <glm/common.hpp>

namespace engine {

Bounds Bounds::Transformed(const glm::mat4& m) const {
    Bounds out;
    out.center = glm::vec3(m * glm::vec4(center, 1.0f));
    const glm::vec3 ax = glm::vec3(m[0]) * extents.x;
    const glm::vec3 ay = glm::vec3(m[1]) * extents.y;
    const glm::vec3 az = glm::vec3(m[2]) * extents.z;
    // Extents (1, 1, 0) turned 45 degrees about z become about (1.41, 1.41, 0).
    out.extents = glm::abs(ax) + glm::abs(ay) + glm::abs(az);
    return out;
}

Bounds Mesh::bounds() const {
    if (vertices.empty())
        return {};
    glm::vec3 lo = vertices.front(), hi = vertices.front();
    for (const glm::vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace engine
