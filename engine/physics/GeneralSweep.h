#pragma once
// The general convex sweep (GJK on the physics library's shapes) of the mover's upright
// capsule against one shape. The mover uses it where the closed form does not reach (a box
// tilted off the vertical, a start already overlapping); the tests hold the closed form to it.
#include "engine/physics/CastGeometry.h"

namespace engine {

/// As SweepUprightCapsule, never StartsInside or Unsupported: an overlap at o is a hit at 0.
CapsuleSweep GeneralSweepUprightCapsule(const glm::vec3& o, const glm::vec3& d, float radius,
                                        float halfHeight, float maxT, const CastShape& shape);

/// Whether the shapes overlap by the library's own contact test (GJK and EPA); the tests
/// hold the trigger volumes' closed form to it.
bool GeneralShapesOverlap(const CastShape& a, const CastShape& b);

}  // namespace engine
