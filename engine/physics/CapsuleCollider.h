#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    /// Full height, end caps included.
    float height = 2.0f;
    /// Local axis of the capsule: 0 x, 1 y, 2 z.
    int direction = 1;

    ShapeKind kind() const override { return ShapeKind::Capsule; }
    glm::vec4 dimensions() const override {
        return {radius, height, static_cast<float>(direction), 0.0f};
    }
};

}  // namespace engine
