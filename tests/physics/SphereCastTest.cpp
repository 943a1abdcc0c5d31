#include "physics/PhysicsFixture.h"

#include <optional>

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
        ASSERT_EQ(hit.has_value(), c.expected != nullptr);
        if (hit) {
            EXPECT_EQ(hit->collider, c.expected) << hit->collider->gameObject().name;
        }
    }
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, 10, L(13), false).has_value());
}

TEST_F(SphereCastTest, ReportsPointAndDistanceOfTheHit) {
    Box("Wall", {0, 0, 5}, {4, 4, 1});  // face at z = 4.5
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

    box.transform().SetPosition({0, 0, 20});  // moved out of reach
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10).has_value());
    box.transform().SetPosition({0, 0, 5});
    box.gameObject().layer = 3;
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10, LayerMask::Layer(0)));
    const auto hit = world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10, LayerMask::Layer(3));
    ASSERT_TRUE(hit.has_value());
    EXPECT_TRUE(hit->collider->gameObject().CompareTag("Enemy"));

    box.SetEnabled(false);
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10).has_value());
    box.SetEnabled(true);
    engine::Destroy(&box.gameObject());
    EXPECT_FALSE(world().SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 10).has_value());
    EXPECT_EQ(world().objectCount(), 0);
}

}  // namespace
