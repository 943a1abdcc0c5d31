#pragma once
// Draws one primitive shape at its object's transform. Unit sizes follow the phone engine's
// primitives: a unit cube, a sphere of diameter 1, capsule and cylinder 2 tall and 1 across
// (along y), a cone 1 tall and 1 across, a 10 x 10 plane facing +y, a unit quad facing -z.
#include "engine/render/Renderer.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace engine {

enum class MeshPrimitive : uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

/// A primitive placed in its object's local space: scaled by `size`, turned by `rotation`,
/// moved to `center`.
struct MeshShape {
    MeshPrimitive primitive = MeshPrimitive::Box;
    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    /// Local matrix of the shape inside its object.
    glm::mat4 localMatrix() const;
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MeshShape shape, Material* m = nullptr);

    MeshShape mesh;

    /// World matrix of the shape, made again only when the transform or `mesh` has changed.
    const glm::mat4& worldMatrix() const;
    /// Moves whenever worldMatrix() would give another matrix.
    uint64_t worldVersion() const {
        worldMatrix();
        return version_;
    }

private:
    mutable MeshShape madeFrom_{};
    mutable uint64_t madeAt_ = 0;  // the transform's world version
    mutable uint64_t version_ = 0;
    mutable glm::mat4 world_{1.0f};
};

}  // namespace engine
