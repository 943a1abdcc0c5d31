/*
 * Describes a sphere to the shared collider code, with its radius in dimensions().x.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ShapeKind kind() const override { return ShapeKind::Sphere; }
    glm::vec4 dimensions() const override { return {radius, 0.0f, 0.0f, 0.0f}; }
};

}  // namespace engine
