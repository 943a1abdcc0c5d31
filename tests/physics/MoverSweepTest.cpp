// The mover's closed-form sweeps held to the general convex sweep on random placements.
#include "engine/physics/CastGeometry.h"
#include "engine/physics/GeneralSweep.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <random>

namespace {

using engine::CapsuleSweep;
using engine::CastShape;

struct Placement {
    CastShape shape;
    glm::vec3 from;
    glm::vec3 dir;
    float length;
    float radius;
    float halfHeight;
};

// A shape near the origin and an upright capsule starting clear of it, aimed roughly at it.
Placement RandomPlacement(std::mt19937& rng, CastShape::Kind kind) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::uniform_real_distribution<float> pos(0.2f, 1.0f);
    const auto unit = [&] {
        glm::vec3 v;
        do
            v = {u(rng), u(rng), u(rng)};
        while (glm::length(v) < 0.1f);
        return glm::normalize(v);
    };
    Placement p;
    p.shape.kind = kind;
    p.shape.center = {u(rng) * 0.5f, u(rng) * 0.5f, u(rng) * 0.5f};
    switch (kind) {
        case CastShape::Kind::Sphere:
            p.shape.radius = pos(rng) * 0.6f;
            break;
        case CastShape::Kind::Capsule:
            p.shape.radius = pos(rng) * 0.4f;
            p.shape.halfHeight = pos(rng) * 0.8f;
            // Every other one upright like another mover, the rest at any tilt (limbs).
            p.shape.axis = rng() % 2 ? glm::vec3(0, 1, 0) : unit();
            break;
        case CastShape::Kind::Box: {
            p.shape.halfExtents = {pos(rng) * 1.5f, pos(rng) * 1.5f, pos(rng) * 1.5f};
            p.shape.margin =
                std::min(0.04f, 0.5f * std::min({p.shape.halfExtents.x, p.shape.halfExtents.y,
                                                 p.shape.halfExtents.z}));
            // Turned about the vertical only, sometimes lying on another face.
            glm::quat q = glm::angleAxis(u(rng) * 3.14159f, glm::vec3(0, 1, 0));
            if (rng() % 3 == 0)
                q = q * glm::angleAxis(1.5707963f, glm::vec3(1, 0, 0));
            p.shape.basis = glm::mat3_cast(q);
            break;
        }
    }
    p.radius = 0.2f + pos(rng) * 0.4f;
    p.halfHeight = pos(rng) * 0.8f;
    p.from = unit() * 4.0f;
    // Towards a point near the shape, so about half of them hit.
    const glm::vec3 aim = p.shape.center + unit() * (u(rng) + 1.0f) * 1.2f;
    p.dir = glm::normalize(aim - p.from);
    p.length = 3.0f + pos(rng) * 4.0f;
    return p;
}

TEST(MoverSweep, ClosedFormMeetsWhatTheGeneralSweepMeetsWhenItDoes) {
    std::mt19937 rng(16);
    int hits = 0, misses = 0, grazes = 0;
    for (const CastShape::Kind kind :
         {CastShape::Kind::Sphere, CastShape::Kind::Capsule, CastShape::Kind::Box}) {
        for (int i = 0; i < 300; ++i) {
            const Placement p = RandomPlacement(rng, kind);
            SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(kind) << " case " << i);
            const CapsuleSweep general = engine::GeneralSweepUprightCapsule(
                p.from, p.dir, p.radius, p.halfHeight, p.length, p.shape);
            const CapsuleSweep closed = engine::SweepUprightCapsule(
                p.from, p.dir, p.radius, p.halfHeight, p.length, p.shape);
            ASSERT_NE(closed.result, CapsuleSweep::Result::Unsupported);
            // The general sweep stops once the gap is under a millimetre, so a move that only
            // grazes the shape may count for it and not for the exact test.
            const CapsuleSweep& any =
                general.result == CapsuleSweep::Result::Hit ? general : closed;
            const float incidence = -glm::dot(any.hit.normal, p.dir);
            if (closed.result != general.result && incidence < 0.05f) {
                ++grazes;
                continue;
            }
            ASSERT_EQ(closed.result, general.result);
            if (closed.result == CapsuleSweep::Result::Miss) {
                ++misses;
                continue;
            }
            ++hits;
            // That millimetre along the normal, at a slant, is a little more along the move.
            EXPECT_NEAR(closed.hit.t, general.hit.t, 1e-3f + 1.5e-3f / std::max(incidence, 0.05f));
            EXPECT_GT(glm::dot(closed.hit.normal, general.hit.normal), 0.98f);
        }
    }
    // The table covers both outcomes well.
    EXPECT_GT(hits, 200);
    EXPECT_GT(misses, 200);
    EXPECT_LT(grazes, 10);
}

TEST(MoverSweep, AnOverlapStopsAMoveInAtOnceAndLetsAMoveOutGo) {
    // Movers pushed into each other by a tween start their next sweep overlapping.
    std::mt19937 rng(61);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int stopped = 0, passed = 0, near = 0;
    for (const CastShape::Kind kind :
         {CastShape::Kind::Sphere, CastShape::Kind::Capsule, CastShape::Kind::Box}) {
        for (int i = 0; i < 200; ++i) {
            Placement p = RandomPlacement(rng, kind);
            p.from = p.shape.center + glm::vec3(u(rng), u(rng), u(rng)) * 0.6f;
            p.dir = glm::normalize(glm::vec3(u(rng), u(rng) * 0.3f, u(rng)) + 1e-3f);
            SCOPED_TRACE(testing::Message() << "shape " << static_cast<int>(kind) << " case " << i);
            const CapsuleSweep closed =
                engine::SweepUprightCapsule(p.from, p.dir, p.radius, p.halfHeight, 1.0f, p.shape);
            if (!closed.overlapping)
                continue;
            const CapsuleSweep general = engine::GeneralSweepUprightCapsule(
                p.from, p.dir, p.radius, p.halfHeight, 1.0f, p.shape);
            const CapsuleSweep& any = closed.result == CapsuleSweep::Result::Hit ? closed : general;
            if (closed.result != general.result &&
                std::abs(glm::dot(any.hit.normal, p.dir)) < 0.1f) {
                ++near;  // moving almost along the way out: either answer will do
                continue;
            }
            ASSERT_EQ(closed.result, general.result);
            if (closed.result == CapsuleSweep::Result::Miss) {
                ++passed;
                continue;
            }
            ++stopped;
            EXPECT_NEAR(general.hit.t, 0.0f, 1e-3f);
            EXPECT_EQ(closed.hit.t, 0.0f);
            EXPECT_GT(glm::dot(closed.hit.normal, general.hit.normal), 0.95f);
        }
    }
    EXPECT_GT(stopped, 100);
    EXPECT_GT(passed, 100);
    EXPECT_LT(near, 20);
}

TEST(MoverSweep, TiltedBoxesAreLeftToTheGeneralSweep) {
    CastShape box;
    box.kind = CastShape::Kind::Box;
    box.halfExtents = {1, 1, 1};
    box.basis = glm::mat3_cast(glm::angleAxis(0.5f, glm::vec3(1, 0, 0)));
    const auto s = engine::SweepUprightCapsule({-5, 0, 0}, {1, 0, 0}, 0.5f, 0.5f, 10, box);
    EXPECT_EQ(s.result, CapsuleSweep::Result::Unsupported);
}

}  // namespace
