#pragma once
// Closed-form cast geometry against the three collision shapes, free of any physics
// library: the world's sphere casts run on these (a general convex cast costs ten times
// more), with the broadphase only supplying candidates.
#include <glm/glm.hpp>

#include <optional>

namespace engine {

/// A collision shape placed in the world.
struct CastShape {
    enum class Kind { Sphere, Capsule, Box };
    Kind kind = Kind::Sphere;
    glm::vec3 center{0.0f};
    /// Box: its local axes as columns.
    glm::mat3 basis{1.0f};
    /// Box: half its size along each local axis.
    glm::vec3 halfExtents{0.0f};
    /// Capsule: unit direction of its straight part.
    glm::vec3 axis{0.0f, 1.0f, 0.0f};
    /// Sphere and capsule.
    float radius = 0.0f;
    /// Capsule: half the length of its straight part (end caps excluded).
    float halfHeight = 0.0f;
    /// Box: how far its edges and corners are rounded (within halfExtents).
    float margin = 0.0f;
};

struct CastHit {
    /// Distance travelled along the (unit) direction to the hit.
    float t = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
};

/// Ray o + t d (unit d, 0 <= t <= maxT) against a sphere of radius R about c; none when o
/// starts inside or the ray moves away.
std::optional<float> RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float R,
                               float maxT);

/// The point of segment a-b nearest to p.
glm::vec3 ClosestOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b);

/// Ray (as RaySphere) against the capsule a-b of radius R, o outside it.
std::optional<float> RayCapsule(const glm::vec3& o, const glm::vec3& d, const glm::vec3& a,
                                const glm::vec3& b, float R, float maxT);

/// A sphere of radius r about o overlaps the shape (touching does not count).
bool SphereOverlapsShape(const glm::vec3& o, float r, const CastShape& shape);

/// A sphere of radius r moved from o along unit d up to maxT against the shape: where it
/// first touches, the point on the shape and the shape's normal there.
std::optional<CastHit> SphereCastShape(const glm::vec3& o, const glm::vec3& d, float r, float maxT,
                                       const CastShape& shape);

/// An upright capsule (a vertical segment of half length `halfHeight` about its centre,
/// grown by `radius`) moved from o along unit d up to maxT against a shape, in closed form.
/// A capsule already overlapping the shape at o is stopped at once (t = 0, the normal pushing
/// it out) when it moves further in, and passes when it moves out or along.
struct CapsuleSweep {
    enum class Result {
        Miss,
        Hit,
        /// A box tilted off the vertical: left to a general sweep.
        Unsupported,
    };
    Result result = Result::Miss;
    /// t, and the shape's normal at the touch (pointing at the capsule).
    CastHit hit;
    /// It overlapped the shape at o already.
    bool overlapping = false;
};
CapsuleSweep SweepUprightCapsule(const glm::vec3& o, const glm::vec3& d, float radius,
                                 float halfHeight, float maxT, const CastShape& shape);

}  // namespace engine
