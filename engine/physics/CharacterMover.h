#pragma once
// An upright capsule moved by Move(delta): it slides along what it meets, climbs steps up
// to stepOffset and slopes up to slopeLimit. It is a collider too: sphere casts and
// triggers see it, and other movers and bodies collide with it.
#include "engine/physics/Collider.h"

#include <cstdint>

namespace engine {

enum CollisionFlags : uint32_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

class CharacterMover : public Collider {
public:
    float radius = 0.5f;
    /// Full height, end caps included.
    float height = 2.0f;
    /// Steepest walkable slope, in degrees.
    float slopeLimit = 45.0f;
    /// Highest ledge climbed while walking, in units.
    float stepOffset = 0.3f;
    /// Gap kept between the capsule and what it touches, in units.
    float skinWidth = 0.02f;

    /// Moves by `delta` world units. Does nothing while disabled or inactive.
    uint32_t Move(const glm::vec3& delta);

    /// The capsule stood on walkable ground at the end of the last move.
    bool isGrounded() const { return isGrounded_; }
    /// Displacement of the last move over the frame time (zero after a zero move).
    glm::vec3 velocity() const { return velocity_; }
    uint32_t collisionFlags() const { return flags_; }

    ShapeKind kind() const override { return ShapeKind::Capsule; }

    glm::vec4 dimensions() const override { return {radius, height, 1.0f, 0.0f}; }
    bool isMover() const override { return true; }

private:
    bool isGrounded_ = false;
    glm::vec3 velocity_{0.0f};
    uint32_t flags_ = CollisionNone;
    bool hasMoved_ = false;
    glm::vec3 lastEnd_{0.0f};  // capsule centre after the last move
};

}  // namespace engine
