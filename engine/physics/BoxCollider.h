#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    /// Full extents in local units.
    glm::vec3 size{1.0f};

    ShapeKind kind() const override { return ShapeKind::Box; }
    glm::vec4 dimensions() const override { return {size, 0.0f}; }
};

}  // namespace engine
