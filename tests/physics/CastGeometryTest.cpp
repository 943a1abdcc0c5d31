/*
 * Checks sphere casts, overlap tests and ray helpers against distances worked out by hand. Small
 * builders make the shapes, and tables pair each with an expected result. The cast distances
 * follow from one idea: casting a sphere at a shape is the same as casting a point at that shape
 * grown by the sphere's radius, which turns box edges into rounded ones.
 */
#include "engine/physics/CastGeometry.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <optional>

namespace {

using engine::CastShape;

CastShape Sphere(const glm::vec3& c, float r) {
    CastShape s;
    s.kind = CastShape::Kind::Sphere;
    s.center = c;
    s.radius = r;
    return s;
}

// halfHeight covers the straight part only, without the caps: lying along x at 5 with 1 and 0.5,
// the capsule begins at 3.5.
CastShape Capsule(const glm::vec3& c, const glm::vec3& axis, float r, float halfHeight) {
    CastShape s;
    s.kind = CastShape::Kind::Capsule;
    s.center = c;
    s.axis = axis;
    s.radius = r;
    s.halfHeight = halfHeight;
    return s;
}

CastShape Box(const glm::vec3& c, const glm::vec3& half, float yawDegrees = 0.0f) {
    CastShape s;
    s.kind = CastShape::Kind::Box;
    s.center = c;
    s.halfExtents = half;
    s.basis = glm::mat3_cast(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
    return s;
}

TEST(CastGeometry, SphereCastsMeetEachShapeWhereItsSurfaceIs) {
    // Unit-radius sphere cast from the origin along +x unless told otherwise.
    struct Case {
        const char* name;
        CastShape shape;
        glm::vec3 origin;
        glm::vec3 dir;
        float maxT;
        std::optional<float> t;
        glm::vec3 normal;
    };
    const glm::vec3 x(1, 0, 0);
    // The near edge is at x = 4 and 1/sqrt(2) above the path, so a unit sphere touches it when its
    // centre is 1/sqrt(2) short of it: 4 - 0.7071 = 3.2929.
    const float corner = 5.0f - 1.0f / std::sqrt(2.0f) - 1.0f;  // rounded edge, 45 degrees
    // Normals point from the shape towards the sphere. In the grazing case the radii add up to 2
    // and the offset is 1.9, so contact comes sqrt(4 - 3.61) = 0.6245 before x = 5, at 4.3755. The
    // cap case is exactly tangent: cap centre at y = 1.5, radii 0.5 + 1.
    const Case cases[] = {
        {"sphere ahead", Sphere({5, 0, 0}, 1), {0, 0, 0}, x, 10, 3.0f, {-1, 0, 0}},
        {"sphere beyond reach", Sphere({5, 0, 0}, 1), {0, 0, 0}, x, 2.5f, std::nullopt, {}},
        {"sphere behind", Sphere({-5, 0, 0}, 1), {0, 0, 0}, x, 10, std::nullopt, {}},
        {"sphere grazed",
         Sphere({5, 1.9f, 0}, 1),
         {0, 0, 0},
         x,
         10,
         5.0f - std::sqrt(4.0f - 3.61f),
         glm::normalize(glm::vec3(-std::sqrt(0.39f), -1.9f, 0))},
        {"sphere missed", Sphere({5, 2.1f, 0}, 1), {0, 0, 0}, x, 10, std::nullopt, {}},
        {"capsule side",
         Capsule({5, 0, 0}, {0, 1, 0}, 0.5f, 1),
         {0, 0, 0},
         x,
         10,
         3.5f,
         {-1, 0, 0}},
        {"capsule cap",
         Capsule({5, 2.5f, 0}, {0, 1, 0}, 0.5f, 1),
         {0, 0, 0},
         x,
         10,
         5.0f - std::sqrt(2.25f - 2.25f),
         {0, -1, 0}},
        {"lying capsule end",
         Capsule({5, 0, 0}, {1, 0, 0}, 0.5f, 1),
         {0, 0, 0},
         x,
         10,
         2.5f,
         {-1, 0, 0}},
        {"box face", Box({5, 0, 0}, {1, 1, 1}), {0, 0, 0}, x, 10, 3.0f, {-1, 0, 0}},
        {"box edge",
         Box({5, 1.0f + 1.0f / std::sqrt(2.0f), 0}, {1, 1, 1}),
         {0, 0, 0},
         x,
         10,
         corner,
         glm::normalize(glm::vec3(-1, -1, 0))},
        {"box missed above", Box({5, 2.05f, 0}, {1, 1, 1}), {0, 0, 0}, x, 10, std::nullopt, {}},
        {"turned box corner first",
         Box({5, 0, 0}, {1, 1, 1}, 45),
         {0, 0, 0},
         x,
         10,
         5.0f - std::sqrt(2.0f) - 1.0f,
         {-1, 0, 0}},
        {"box from above", Box({0, -3, 0}, {2, 1, 2}), {0, 0, 0}, {0, -1, 0}, 10, 1.0f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = engine::SphereCastShape(c.origin, c.dir, 1.0f, c.maxT, c.shape);
        ASSERT_EQ(hit.has_value(), c.t.has_value());
        if (!hit)
            continue;
        EXPECT_NEAR(hit->t, *c.t, 1e-4f);
        EXPECT_NEAR(glm::length(hit->normal - c.normal), 0.0f, 1e-3f);
        // The reported point is on the shape, one radius from the sphere's centre.
        EXPECT_NEAR(glm::distance(hit->point, c.origin + c.dir * hit->t), 1.0f, 1e-3f);
    }
}

TEST(CastGeometry, OverlapsCountOnlyRealOverlap) {
    struct Case {
        const char* name;
        CastShape shape;
        glm::vec3 at;
        bool overlaps;
    };
    // Touching is not overlapping: at distance 2 two unit spheres only meet. Near the box edge the
    // gaps are 0.5 and 0.5, 0.707 in all, under the radius; at the corner three gaps of 0.6 give
    // 1.039, over it.
    const Case cases[] = {
        {"inside a sphere", Sphere({0, 0, 0}, 1), {0.5f, 0, 0}, true},
        {"touching a sphere", Sphere({2, 0, 0}, 1), {0, 0, 0}, false},
        {"beside a capsule", Capsule({1.4f, 0, 0}, {0, 1, 0}, 0.5f, 1), {0, 0, 0}, true},
        {"past a capsule's cap", Capsule({0, 3.1f, 0}, {0, 1, 0}, 0.5f, 1), {0, 0, 0}, false},
        {"inside a box", Box({0, 0, 0}, {1, 1, 1}), {0.2f, 0.3f, 0}, true},
        {"near a box's edge", Box({1.5f, 1.5f, 0}, {1, 1, 1}), {0, 0, 0}, true},
        {"beyond a box's corner", Box({1.6f, 1.6f, 1.6f}, {1, 1, 1}), {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::SphereOverlapsShape(c.at, 1.0f, c.shape), c.overlaps);
    }
}

TEST(CastGeometry, RaysStartingInsideOrMovingAwayMeetNothing) {
    EXPECT_FALSE(engine::RaySphere({0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}, 1, 10));
    EXPECT_FALSE(engine::RaySphere({3, 0, 0}, {1, 0, 0}, {0, 0, 0}, 1, 10));
    // Equal end points make the capsule a sphere at y = 3, whose surface is 2 away: out of reach
    // at 1.5, met at 10.
    EXPECT_FALSE(engine::RayCapsule({0, 0, 0}, {0, 1, 0}, {0, 3, 0}, {0, 3, 0}, 1, 1.5f));
    const auto t = engine::RayCapsule({0, 0, 0}, {0, 1, 0}, {0, 3, 0}, {0, 3, 0}, 1, 10);
    ASSERT_TRUE(t);
    EXPECT_NEAR(*t, 2.0f, 1e-5f);
    // The nearest point on the endless line would be x = 5, so it is clamped to the end at 2.
    EXPECT_EQ(engine::ClosestOnSegment({5, 5, 0}, {0, 0, 0}, {2, 0, 0}), glm::vec3(2, 0, 0));
}

}  // namespace
