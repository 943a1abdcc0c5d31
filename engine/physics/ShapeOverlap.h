#pragma once
// Whether two collision shapes overlap, in closed form. Trigger volumes ask this of every
// candidate each fixed step; a general convex test (GJK, and EPA once the shapes are well
// inside each other, as they are in a trigger) costs many times more.
#include "engine/physics/CastGeometry.h"

namespace engine {

enum class Overlap {
    Apart,
    Overlapping,
    /// So close to touching that rounding decides: left to the general test.
    Unsure,
};

/// The shapes as the physics library's narrow phase sees them: a box's edges and corners
/// rounded by its margin (within its half extents). Touching does not count.
Overlap ShapesOverlap(const CastShape& a, const CastShape& b);

/// The distance between segment a-b and the box of half extents h about the origin, along
/// its own axes (zero where they meet).
float SegmentBoxDistance(const glm::vec3& a, const glm::vec3& b, const glm::vec3& h);

}  // namespace engine
