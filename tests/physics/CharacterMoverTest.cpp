#include "engine/physics/CharacterMover.h"

#include "engine/core/Log.h"
#include "physics/PhysicsFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::CharacterMover;
using testing_support::PhysicsFixture;

class CharacterMoverTest : public PhysicsFixture {
protected:
    // Settles the mover on the floor, then walks it 4 m along +z, pressed down as gravity
    // would: where it ends tells a step or slope it climbed from a wall it stopped at.
    static glm::vec3 WalkForward(CharacterMover& m) {
        m.Move({0, -0.1f, 0});
        for (int i = 0; i < 40; ++i)
            m.Move({0, -0.05f, 0.1f});
        return m.transform().position();
    }
};

// Moves its mover every frame by `step`, as the game's locomotion does.
struct Walker : engine::Component {
    glm::vec3 step{0.0f};
    void Update() override { GetComponent<CharacterMover>()->Move(step); }
};

TEST_F(CharacterMoverTest, SlidesAlongAWallAndStaysGroundedOnTheFloor) {
    Floor();
    Box("Wall", {2.0f, 2.0f, 0.0f}, {1, 4, 40});  // face at x = 1.5
    auto& m = Mover("Player", {0, 0, 0});
    m.Move({0, -0.1f, 0});
    ASSERT_TRUE(m.isGrounded());
    EXPECT_NEAR(m.transform().position().y, 0.0f, 0.05f);

    for (int i = 0; i < 30; ++i) {
        m.Move({0.1f, -0.01f, 0.1f});
        ASSERT_TRUE(m.isGrounded()) << "move " << i;
    }
    const glm::vec3 p = m.transform().position();
    EXPECT_NEAR(p.x, 1.0f, 0.05f);  // against the wall, radius 0.5 off its face
    EXPECT_NEAR(p.z, 3.0f, 0.05f);  // the sideways part of every move survived
    EXPECT_NEAR(p.y, 0.0f, 0.05f);
    EXPECT_TRUE(m.collisionFlags() & engine::CollisionSides);
}

TEST_F(CharacterMoverTest, FallsUntilItLands) {
    Floor();
    auto& m = Mover("Player", {0, 3, 0});
    m.Move({0, -1, 0});
    EXPECT_FALSE(m.isGrounded());
    EXPECT_NEAR(m.transform().position().y, 2.0f, 1e-4f);
    for (int i = 0; i < 3; ++i)
        m.Move({0, -1, 0});
    EXPECT_TRUE(m.isGrounded());
    EXPECT_NEAR(m.transform().position().y, 0.0f, 0.05f);
    // Standing still on the floor still counts as grounded.
    m.Move({0, 0, 0});
    EXPECT_TRUE(m.isGrounded());
    // Moving up leaves the ground.
    m.Move({0, 0.5f, 0});
    EXPECT_FALSE(m.isGrounded());
}

TEST_F(CharacterMoverTest, ClimbsStepsAndGentleSlopesOnly) {
    struct Case {
        const char* name;
        float stepHeight;    // a box ahead of this height, or
        float slopeDegrees;  // a ramp rising at this angle
        bool climbs;
    };
    const Case cases[] = {
        {"low step", 0.2f, 0, true},
        {"high step", 0.6f, 0, false},
        {"gentle ramp", 0, 30, true},
        {"steep ramp", 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Get().Reset(1);
        scene = &LoadScene([](engine::Scene&) {});
        Floor();
        if (c.stepHeight > 0) {
            Box("Step", {0, c.stepHeight * 0.5f, 3.0f}, {4, c.stepHeight, 2});
        } else {
            // A long plank tilted about x, its lower edge buried in the floor at z = 1.
            auto& ramp = Box("Ramp", {0, 0, 0}, {4, 0.2f, 10});
            const float a = glm::radians(c.slopeDegrees);
            ramp.transform().SetRotation(engine::EulerToQuat({-c.slopeDegrees, 0, 0}));
            ramp.transform().SetPosition({0, 5.0f * std::sin(a), 1.0f + 5.0f * std::cos(a)});
        }
        auto& m = Mover("Player", {0, 0, 0});
        const glm::vec3 p = WalkForward(m);
        if (c.climbs) {
            EXPECT_GT(p.z, 2.5f);
            EXPECT_GT(p.y, 0.15f);
        } else {
            EXPECT_LT(p.z, 2.0f);
            EXPECT_LT(p.y, 0.15f);
        }
    }
}

TEST_F(CharacterMoverTest, MeetsAnotherMoverOnlyWithinTheirRadiiTogether) {
    // Walking along z past a mover standing at the origin, a sideways offset off its path:
    // the two radii together (1.0) part the offsets it meets from those it passes.
    struct Case {
        float offset;
        bool meets;
    };
    const Case cases[] = {{0.0f, true}, {0.6f, true}, {0.99f, true}, {1.01f, false}, {1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        engine::Engine::Get().Reset(1);
        scene = &LoadScene([](engine::Scene&) {});
        Floor();
        auto& other = Mover("Enemy", {0, 0, 0});
        other.Move({0, -0.1f, 0});
        auto& m = Mover("Player", {c.offset, 0, -3});
        m.Move({0, -0.1f, 0});
        float nearest = INFINITY;
        for (int i = 0; i < 60; ++i) {
            m.Move({0, -0.01f, 0.1f});
            const glm::vec3 p = m.transform().position();
            nearest = std::min(nearest, glm::length(glm::vec2(p.x, p.z)));
        }
        const glm::vec3 p = m.transform().position();
        EXPECT_GE(nearest, std::min(c.offset, 1.0f));  // never inside the other
        if (c.meets) {
            EXPECT_GT(std::abs(p.x - c.offset) + std::abs(p.z - 3.0f), 0.01f);  // turned aside
        } else {
            EXPECT_EQ(p.x, c.offset);  // never turned aside
            EXPECT_NEAR(p.z, 3.0f, 1e-3f);
        }
        EXPECT_EQ(other.transform().position(), glm::vec3(0.0f));
    }
}

TEST_F(CharacterMoverTest, AShortUprightCapsuleIsAStepAndATallOneAWall) {
    // Capsules stand in its way as other movers do; only one low enough to climb lets it on.
    struct Case {
        const char* name;
        float height;
        bool climbs;
    };
    const Case cases[] = {{"stump", 0.25f, true}, {"post", 2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Get().Reset(1);
        scene = &LoadScene([](engine::Scene&) {});
        Floor();
        auto& post = Object(c.name, {0, c.height * 0.5f, 2.0f}, 0);
        auto* capsule = post.AddComponent<engine::CapsuleCollider>();
        capsule->radius = 0.12f;
        capsule->height = c.height;
        auto& m = Mover("Player", {0, 0, 0});
        const glm::vec3 p = WalkForward(m);
        if (c.climbs) {
            EXPECT_GT(p.z, 2.0f);
        } else {
            EXPECT_LT(p.z, 1.4f);
        }
    }
}

TEST_F(CharacterMoverTest, VelocityIsThatOfTheLastMoveAndZeroAfterAZeroMove) {
    Floor();
    auto& m = Mover("Enemy", {0, 0, 0});
    auto* walker = m.gameObject().AddComponent<Walker>();
    walker->step = {0.05f, 0, 0};
    Frames(2);
    EXPECT_NEAR(m.velocity().x, 0.05f / kFrame, 1e-2f);
    EXPECT_NEAR(glm::length(glm::normalize(m.velocity())), 1.0f, 1e-5f);
    walker->step = {0, 0, 0};
    Frames(1);
    EXPECT_EQ(m.velocity(), glm::vec3(0.0f));
    // Blocked moves report what actually happened.
    Box("Wall", {1.0f, 1.0f, 0.0f}, {0.2f, 2, 4});
    walker->step = {0.05f, 0, 0};
    Frames(20);
    EXPECT_NEAR(m.velocity().x, 0.0f, 1e-3f);
}

TEST_F(CharacterMoverTest, ANonFiniteMoveIsIgnored) {
    Floor();
    auto& m = Mover("Enemy", {0, 0, 0});
    m.Move({0, -0.1f, 0});
    std::vector<std::string> lines;
    engine::log::SetCapture(&lines);
    m.Move(glm::normalize(glm::vec3(0.0f)));  // NaN
    engine::log::SetCapture(nullptr);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_NEAR(m.transform().position().y, 0.0f, 0.05f);
    m.Move({1, 0, 0});
    EXPECT_NEAR(m.transform().position().x, 1.0f, 1e-3f);
    EXPECT_TRUE(world().SphereCast({1, 1, -5}, 0.1f, {0, 0, 1}, 10).has_value());
}

TEST_F(CharacterMoverTest, DisabledMoverIsInert) {
    Floor();
    auto& m = Mover("Enemy", {0, 0, 0});
    m.Move({0, -0.1f, 0});
    auto& other = Mover("Player", {-3, 0, 0});
    other.Move({0, -0.1f, 0});

    m.SetEnabled(false);
    const glm::vec3 before = m.transform().position();
    EXPECT_EQ(m.Move({1, 0, 0}), engine::CollisionNone);
    EXPECT_EQ(m.transform().position(), before);
    // Nothing meets it: casts pass and other movers walk through where it stands.
    EXPECT_FALSE(world().SphereCast({0, 1, -6}, 0.2f, {0, 0, 1}, 10.0f).has_value());
    other.Move({4, 0, 0});
    EXPECT_NEAR(other.transform().position().x, 1.0f, 1e-3f);

    m.SetEnabled(true);
    auto hit = world().SphereCast({0, 1, 6}, 0.2f, {0, 0, -1}, 10.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &m);
}

TEST_F(CharacterMoverTest, IgnoredLayersAndItsOwnChildrenDoNotBlockIt) {
    Floor();
    Box("Glass", {2, 1, 0}, {0.2f, 2, 4}, /*layer*/ 9);
    auto& m = Mover("Player", {0, 0, 0}, /*layer*/ 8);
    // A limb of its own inside the capsule's path.
    auto& limb = m.gameObject().CreateChild("Arm");
    limb.transform().SetLocalPosition({1.0f, 1.0f, 0.0f});
    limb.AddComponent<engine::SphereCollider>()->radius = 0.3f;

    m.Move({0, -0.1f, 0});
    m.Move({1, 0, 0});
    EXPECT_NEAR(m.transform().position().x, 1.0f, 1e-3f);  // the arm moved along with it
    m.Move({2, 0, 0});
    EXPECT_LT(m.transform().position().x, 1.5f);  // the glass stops it

    world().IgnoreLayerCollision(8, 9);
    m.Move({2, 0, 0});
    EXPECT_NEAR(m.transform().position().x, 3.38f, 0.01f);
}

TEST_F(CharacterMoverTest, StepsOutOfWhatItWasPushedInto) {
    Floor();
    auto& enemy = Mover("Enemy", {0, 0, 0});
    enemy.Move({0, -0.1f, 0});
    auto& player = Mover("Player", {-3, 0, 0});
    player.Move({0, -0.1f, 0});
    // A tween slides the player to 0.8 units from the enemy, closer than the two radii.
    player.transform().SetPosition({-0.8f, 0, 0});
    player.Move({0, -0.01f, 0});
    EXPECT_LT(player.transform().position().x, -0.99f);
    EXPECT_TRUE(player.isGrounded());
}

}  // namespace
