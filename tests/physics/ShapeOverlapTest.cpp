// The trigger volumes' closed-form overlap held to the physics library's contact test.
#include "engine/physics/GeneralSweep.h"
#include "engine/physics/ShapeOverlap.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <random>

namespace {

using engine::CastShape;
using engine::Overlap;

CastShape RandomShape(std::mt19937& rng, CastShape::Kind kind, const glm::vec3& near) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::uniform_real_distribution<float> size(0.05f, 1.0f);
    // Draws points in a cube and rejects those shorter than 0.1, so normalize never divides by a
    // length near zero.
    const auto unit = [&] {
        glm::vec3 v;
        do
            v = {u(rng), u(rng), u(rng)};
        while (glm::length(v) < 0.1f);
        return glm::normalize(v);
    };
    CastShape s;
    s.kind = kind;
    s.center = near;
    switch (kind) {
        case CastShape::Kind::Sphere:
            s.radius = size(rng) * 0.6f;
            break;
        case CastShape::Kind::Capsule:
            s.radius = size(rng) * 0.3f;
            s.halfHeight = size(rng) * 0.6f;
            s.axis = rng() % 3 == 0 ? glm::vec3(0, 1, 0) : unit();
            break;
        case CastShape::Kind::Box: {
            s.halfExtents = {size(rng), size(rng) * 0.8f, size(rng) * 1.5f};
            // The margin is at most half the thinnest half extent. The smallest possible y of 0.04
            // gives 0.02, and from 0.08 up the cap of 0.04 applies.
            s.margin = std::min(
                0.04f, 0.5f * std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z}));
            // Tumbling like a thrown body's part, or square like a volume on the floor.
            s.basis = rng() % 3 == 0 ? glm::mat3(1.0f)
                                     : glm::mat3_cast(glm::angleAxis(u(rng) * 3.14159f, unit()));
            break;
        }
    }
    return s;
}

// Radius of a sphere about the centre that holds the shape at any rotation: a capsule's cap tip
// lies halfHeight plus radius away, a box's corner half a diagonal.
float Reach(const CastShape& s) {
    switch (s.kind) {
        case CastShape::Kind::Sphere:
            return s.radius;
        case CastShape::Kind::Capsule:
            return s.radius + s.halfHeight;
        case CastShape::Kind::Box:
            return glm::length(s.halfExtents);
    }
    return 0.0f;
}

TEST(ShapeOverlap, AgreesWithTheGeneralContactTest) {
    // One generator feeds every pair in turn, so an extra draw in RandomShape or another order of
    // kinds changes all later cases.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    using K = CastShape::Kind;
    const K kinds[] = {K::Sphere, K::Capsule, K::Box};
    for (K ka : kinds) {
        for (K kb : kinds) {
            // Counted afresh for each ordered pair of kinds, so a pair with lopsided cases can't
            // hide behind the others.
            int overlapping = 0, apart = 0, unsure = 0;
            for (int i = 0; i < 400; ++i) {
                const CastShape a = RandomShape(rng, ka, {0, 0, 0});
                // Built at the origin first, since its reach is needed to place it. The factor
                // below runs from 0 to 1.2, and above 1 the shapes must be apart. Two spheres
                // overlap whenever it is under 1, which leaves about a sixth of their 400 cases,
                // some 67, apart.
                CastShape b = RandomShape(rng, kb, {0, 0, 0});
                // Out to where their bounds just touch, so either answer comes up often.
                b.center = glm::normalize(glm::vec3(u(rng), u(rng), u(rng)) + 1e-3f) *
                           (0.6f + 0.6f * u(rng)) * (Reach(a) + Reach(b));
                SCOPED_TRACE(testing::Message() << "kinds " << static_cast<int>(ka) << "/"
                                                << static_cast<int>(kb) << " case " << i);
                const Overlap closed = engine::ShapesOverlap(a, b);
                // Swapping the arguments must not change the answer, Unsure included.
                EXPECT_EQ(closed, engine::ShapesOverlap(b, a));
                if (closed == Overlap::Unsure) {
                    ++unsure;
                    continue;
                }
                const bool general = engine::GeneralShapesOverlap(a, b);
                ASSERT_EQ(closed == Overlap::Overlapping, general);
                ++(general ? overlapping : apart);
            }
            EXPECT_GT(overlapping, 50);
            EXPECT_GT(apart, 50);
            // Caps the skipped cases, so the closed form can't pass by declining to answer.
            EXPECT_LT(unsure, 4);
        }
    }
}

TEST(ShapeOverlap, SegmentBoxDistanceIsTheNearestPoint) {
    const glm::vec3 h(1.0f, 2.0f, 3.0f);
    struct Case {
        glm::vec3 a, b;
        float distance;
    };
    const Case cases[] = {
        {{-5, 0, 0}, {5, 0, 0}, 0.0f},                    // straight through
        {{2, 0, 0}, {4, 0, 0}, 1.0f},                     // off a face, end on
        {{2, -9, 0}, {2, 9, 0}, 1.0f},                    // along a face
        {{2, 3, 0}, {3, 4, 0}, glm::sqrt(2.0f)},          // off an edge, moving away
        {{3, 0, 0}, {0, 5, 0}, 4.0f / glm::sqrt(34.0f)},  // past an edge: nearest mid-way
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 0.0f},   // a point inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y);
        EXPECT_NEAR(engine::SegmentBoxDistance(c.a, c.b, h), c.distance, 1e-5f);
        // Reversed, a nearest point at the segment's start becomes one at its end, so both ends
        // get tested.
        EXPECT_NEAR(engine::SegmentBoxDistance(c.b, c.a, h), c.distance, 1e-5f);
    }
}

}  // namespace
