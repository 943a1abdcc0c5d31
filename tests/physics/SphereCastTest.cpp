/*
 * Casts spheres through a physics world and checks which collider is met first, how far along and
 * where. One table keeps a single scene and varies radius, direction, reach and layer mask, while
 * shorter tests check the reported geometry and that a changed collider is seen by the very next
 * cast. The last test needs no hand-made answers: it marches the same sphere along the same line
 * in small steps, takes the first overlap from a distance formula for each shape, and compares
 * that with the cast.
 */
#include "physics/PhysicsFixture.h"

#include <functional>
#include <optional>
#include <random>

namespace {

using engine::LayerMask;
using testing_support::PhysicsFixture;

class SphereCastTest : public PhysicsFixture {};

TEST_F(SphereCastTest, FindsTheFirstColliderAlongTheWay) {
    // Along +z from the origin: a sphere at 4, a box at 7, a capsule 3.2 to the side at 1.5
    // (within reach of a radius-3 sphere), a box 3.6 to the side (out of reach), and a
    // sphere right at the start.
    auto& near = *Object("Near", {0, 0, 4}, 8).AddComponent<engine::SphereCollider>();
    auto& far = Box("Far", {0, 0, 7}, {1, 1, 1}, 9);
    auto& side = *Object("Side", {3.2f, 0, 1.5f}, 10).AddComponent<engine::CapsuleCollider>();
    // The centre at 4.1 less half the width of 1 puts the near face 3.6 from the line, so a
    // radius-3 sphere passes it with 0.6 to spare.
    Box("Beyond", {3.6f + 0.5f, 0, 5}, {1, 1, 1}, 11);
    Object("Start", {0, 0, 0.5f}, 12).AddComponent<engine::SphereCollider>();
    auto& trigger = Box("Trigger", {0, 0, 5.5f}, {1, 1, 1}, 13);
    trigger.isTrigger = true;

    struct Case {
        const char* name;
        float radius;
        glm::vec3 direction;
        float maxDistance;
        LayerMask mask;
        engine::Collider* expected;
    };
    const auto L = [](int layer) { return LayerMask::Layer(layer); };
    // The objects sit on layers 8 to 13, one each, so a mask picks out exactly the ones a case is
    // about. Where the mask is Everything, the sphere at the start overlaps the cast from the
    // outset and must not hide what lies further on.
    const Case cases[] = {
        {"nearest first", 0.25f, {0, 0, 1}, 10, LayerMask::Everything(), &near},
        {"masked past the first", 0.25f, {0, 0, 1}, 10, L(9), &far},
        {"direction need not be unit", 0.25f, {0, 0, 5}, 10, L(9), &far},
        {"too short", 0.25f, {0, 0, 1}, 3, L(8) | L(9), nullptr},
        {"radius reaches the side", 3.0f, {0, 0, 1}, 10, L(10), &side},
        {"side found before the centre line", 3.0f, {0, 0, 1}, 10, L(8) | L(10), &side},
        {"out of reach", 3.0f, {0, 0, 1}, 10, L(11), nullptr},
        {"overlapping at the start is skipped", 0.25f, {0, 0, 1}, 10, L(12) | L(8), &near},
        {"only the overlapped one", 0.25f, {0, 0, 1}, 10, L(12), nullptr},
        {"triggers are met", 0.25f, {0, 0, 1}, 10, L(13), &trigger},
        {"nothing", 0.25f, {0, 0, 1}, 10, LayerMask::Nothing(), nullptr},
        {"zero direction", 3.0f, {0, 0, 0}, 10, LayerMask::Everything(), nullptr},
        {"backwards", 0.25f, {0, 0, -1}, 10, LayerMask::Everything(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit =
            world().SphereCast({0, 0, 0}, c.radius, c.direction, c.maxDistance, c.mask);
        // The assertion stops the test on a mismatch, so a missing hit is never dereferenced
        // below.
        ASSERT_EQ(hit.has_value(), c.expected != nullptr);
        if (hit) {
            EXPECT_EQ(hit->collider, c.expected) << hit->collider->gameObject().name;
        }
    }
    // The same cast meets the trigger in the table above; the last argument, false, leaves
    // triggers out.
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, 10, L(13), false).has_value());
}

TEST_F(SphereCastTest, ReportsPointAndDistanceOfTheHit) {
    Box("Wall", {0, 0, 5}, {4, 4, 1});  // face at z = 4.5
    // The distance is how far the centre travels, not how far away the point is: the face at 4.5
    // less the radius 0.5 gives 4.0. The normal points back against the cast.
    const auto hit = world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 4.0f, 0.01f);
    EXPECT_NEAR(hit->point.z, 4.5f, 0.01f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 0.01f);
}

TEST_F(SphereCastTest, SeesCollidersAsTheyAreNow) {
    auto& box = Box("Enemy", {0, 0, 5}, {1, 1, 1});
    box.gameObject().tag = "Enemy";
    ASSERT_TRUE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10).has_value());

    // No step is run between a change and the next cast, so each cast has to pick the change up by
    // itself. Here the near face moves to 19.5, which the centre would meet after 19, past the
    // limit of 10.
    box.transform().SetPosition({0, 0, 20});  // moved out of reach
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10).has_value());
    box.transform().SetPosition({0, 0, 5});
    // The box is back in reach, so only the layer decides: the mask for 0 must miss and the one
    // for 3 must hit.
    box.gameObject().layer = 3;
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10, LayerMask::Layer(0)));
    const auto hit = world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10, LayerMask::Layer(3));
    ASSERT_TRUE(hit.has_value());
    EXPECT_TRUE(hit->collider->gameObject().CompareTag("Enemy"));

    box.SetEnabled(false);
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10).has_value());
    // Enabled again first, so that the miss after Destroy is due to the destruction and not to the
    // disabled state.
    box.SetEnabled(true);
    engine::Destroy(&box.gameObject());
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10).has_value());
    EXPECT_EQ(world().objectCount(), 0);
}

// Distance from a point to each kind of shape, to march a sphere along and find its first
// touch the slow way.
struct Shape {
    const char* name;
    // Adds the collider to the scene current at the time of the call, so it must run after the
    // scene has been replaced for this shape.
    std::function<engine::Collider*(PhysicsFixture&)> build;
    // Takes a world position. Inside the shape the box formula gives zero and the other two go
    // negative; with a positive radius subtracted, either one turns negative once the sphere
    // overlaps.
    std::function<float(const glm::vec3&)> distance;
};

TEST_F(SphereCastTest, AgreesWithMarchingTheSphereAlongTheWay) {
    const glm::vec3 c(0.3f, 0.2f, -0.1f);
    const glm::quat q = engine::EulerToQuat({20, 35, -10});
    const glm::vec3 half(1.0f, 0.5f, 0.75f);
    const auto toLocal = [=](const glm::vec3& p) { return glm::inverse(q) * (p - c); };
    const Shape shapes[] = {
        {"rotated box",
         [&](PhysicsFixture&) -> engine::Collider* {
             auto& b = Box("Box", c, half * 2.0f);
             b.transform().SetRotation(q);
             return &b;
         },
         [=](const glm::vec3& p) {
             const glm::vec3 l = toLocal(p);
             // Clamping gives the box point nearest to l, which is l itself when it lies inside.
             return glm::length(l - glm::clamp(l, -half, half));
         }},
        {"capsule along x",
         [&](PhysicsFixture&) -> engine::Collider* {
             auto* cap = Object("Capsule", c).AddComponent<engine::CapsuleCollider>();
             cap->direction = 0;
             cap->radius = 0.4f;
             cap->height = 2.0f;
             cap->transform().SetRotation(q);
             return cap;
         },
         [=](const glm::vec3& p) {
             const glm::vec3 l = toLocal(p);
             // The height includes both round ends, so the axis segment reaches 2.0 / 2 - 0.4 =
             // 0.6 to each side of the centre.
             const glm::vec3 onAxis(std::clamp(l.x, -0.6f, 0.6f), 0, 0);
             return glm::length(l - onAxis) - 0.4f;
         }},
        {"sphere",
         [&](PhysicsFixture&) -> engine::Collider* {
             auto* s = Object("Sphere", c).AddComponent<engine::SphereCollider>();
             s->radius = 0.8f;
             return s;
         },
         [=](const glm::vec3& p) { return glm::length(p - c) - 0.8f; }},
    };
    // The fixed seed repeats the same casts on each run. The shapes draw from one generator in
    // turn, so reordering them changes their casts.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Each shape gets a fresh scene; a collider left from the previous one could be hit
        // instead.
        engine::Engine::Get().Reset(1);
        scene = &LoadScene([](engine::Scene&) {});
        engine::Collider* collider = shape.build(*this);
        int hits = 0;
        for (int i = 0; i < 300; ++i) {
            const glm::vec3 origin = c + glm::vec3(u(rng), u(rng), u(rng)) * 4.0f;
            // Mostly aimed near the shape, so that edges and corners get grazed.
            const glm::vec3 aim = c + glm::vec3(u(rng), u(rng), u(rng)) * 1.5f;
            const glm::vec3 dir = glm::normalize(aim - origin);
            // Ranges from 0.05 to 1.05; a draw of 0 gives 0.55.
            const float r = 0.05f + 0.5f * (u(rng) + 1.0f);
            const float maxDistance = 8.0f;
            float expected = -1.0f;
            float closest = 1e9f;
            // The march goes on after the first touch, because the deepest overlap is needed to
            // tell a real hit from a graze. The first overlapping t lies up to one step of 0.001
            // past the true touch, which the 2e-3 tolerance below allows for.
            for (float t = 0.0f; t <= maxDistance; t += 0.001f) {
                const float gap = shape.distance(origin + dir * t) - r;
                closest = std::min(closest, gap);
                if (gap < 0.0f && expected < 0.0f)
                    expected = t;
            }
            if (shape.distance(origin) < r || std::abs(closest) < 2e-3f)
                continue;  // starts inside (never reported) or only grazes: too close to call
            const auto hit = world().SphereCast(origin, r, dir, maxDistance);
            SCOPED_TRACE(i);
            ASSERT_EQ(hit.has_value(), expected >= 0.0f);
            if (!hit)
                continue;
            ++hits;
            EXPECT_EQ(hit->collider, collider);
            EXPECT_NEAR(hit->distance, expected, 2e-3f);
            // The point lies on the surface, one radius from the sphere's centre there.
            EXPECT_NEAR(shape.distance(hit->point), 0.0f, 2e-3f);
            EXPECT_NEAR(glm::distance(hit->point, origin + dir * hit->distance), r, 2e-3f);
        }
        // Guards against a run that passes only because nearly all casts missed or were skipped.
        EXPECT_GT(hits, 100);
    }
}

}  // namespace
