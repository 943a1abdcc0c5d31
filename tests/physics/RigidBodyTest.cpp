#include "engine/physics/RigidBody.h"

#include "physics/PhysicsFixture.h"

namespace {

using engine::ForceMode;
using engine::RigidBody;
using engine::RigidbodyConstraints;
using testing_support::PhysicsFixture;

class RigidBodyTest : public PhysicsFixture {
protected:
    RigidBody& Crate(const glm::vec3& pos, float mass = 2.0f) {
        auto& o = Object("Crate", pos);
        o.AddComponent<engine::BoxCollider>();
        auto* rb = o.AddComponent<RigidBody>();
        rb->SetMass(mass);
        return *rb;
    }
};

TEST_F(RigidBodyTest, KinematicToDynamicMakesItFallOntoTheFloor) {
    Floor();
    auto& rb = Crate({0, 5, 0});
    rb.SetKinematic(true);
    Steps(30);
    EXPECT_EQ(rb.transform().position().y, 5.0f);
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
    // Kinematic: it follows its transform, and casts meet it there.
    rb.transform().SetPosition({0, 3, 0});
    const auto hit = world().SphereCast({0, 3, -5}, 0.1f, {0, 0, 1}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->attachedRigidbody(), &rb);

    rb.SetKinematic(false);
    Steps(10);
    EXPECT_LT(rb.transform().position().y, 3.0f);
    EXPECT_LT(rb.velocity().y, -1.0f);
    Steps(150);
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);  // resting on the floor
}

TEST_F(RigidBodyTest, GravityCanBeSwitchedOff) {
    auto& rb = Crate({0, 5, 0});
    rb.SetUseGravity(false);
    Steps(20);
    EXPECT_NEAR(rb.transform().position().y, 5.0f, 1e-4f);
    rb.SetUseGravity(true);
    Steps(40);
    EXPECT_LT(rb.transform().position().y, 4.0f);
}

TEST_F(RigidBodyTest, ForceActsForOneStepAndImpulseAtOnce) {
    auto& rb = Crate({0, 0, 0}, 2.0f);
    rb.SetUseGravity(false);
    const float dt = engine::Time::fixedDeltaTime;
    rb.AddForce({0, 100, 0});  // 100 N on 2 kg for one step
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
    Steps(1);
    EXPECT_NEAR(rb.velocity().y, 50.0f * dt, 1e-4f);
    Steps(5);
    EXPECT_NEAR(rb.velocity().y, 50.0f * dt, 1e-4f);  // not applied again

    rb.AddForce({4, 0, 0}, ForceMode::Impulse);  // 4 N s on 2 kg
    EXPECT_NEAR(rb.velocity().x, 2.0f, 1e-4f);
    rb.AddForce({0, 0, 3}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb.velocity().z, 3.0f, 1e-4f);

    // A kinematic body ignores forces.
    rb.SetKinematic(true);
    rb.AddForce({0, 1000, 0}, ForceMode::Impulse);
    Steps(2);
    rb.SetKinematic(false);
    EXPECT_EQ(rb.velocity(), glm::vec3(0.0f));
}

// A small body crossing more than its size in a step is swept against what lies ahead,
// whether that stands still or floats free.
TEST_F(RigidBodyTest, AFastSmallBodyStopsAtAThinWall) {
    for (const bool wallIsFree : {false, true}) {
        SCOPED_TRACE(wallIsFree ? "free wall" : "static wall");
        engine::Engine::Get().Reset(1);
        scene = &LoadScene([](engine::Scene&) {});
        engine::BoxCollider& wall = Box("Wall", {6, 0, 0}, {0.05f, 3, 3});
        if (wallIsFree) {
            auto* body = wall.gameObject().AddComponent<RigidBody>();
            body->SetMass(50.0f);
            body->SetUseGravity(false);
        }
        auto& ball = Object("Ball", {0, 0, 0});
        ball.AddComponent<engine::SphereCollider>()->radius = 0.1f;
        auto* rb = ball.AddComponent<RigidBody>();
        rb->SetUseGravity(false);
        Steps(1);
        rb->SetVelocity({80, 0, 0});  // 1.6 m a step
        Steps(10);
        EXPECT_LT(ball.transform().position().x, wall.transform().position().x);
    }
}

// Balls and capsules meet a box through its face's plane while they are over the face, and
// through the general test over an edge or a corner; either way, and whichever joined the
// world first, they come to rest on its surface at their radius.
TEST_F(RigidBodyTest, RoundBodiesRestOnABoxFaceEdgeAndSlope) {
    struct Case {
        const char* name;
        bool capsule;
        float boxTiltDegrees;  // about z
        glm::vec3 start;       // in the box's frame, its faces at y = +-0.5
        bool bodyFirst;
    };
    const Case cases[] = {
        {"ball on the top", false, 0.0f, {0, 2, 0}, false},
        {"ball on the top, body first", false, 0.0f, {0, 2, 0}, true},
        {"capsule lying on the top", true, 0.0f, {1, 2, 2}, false},
        {"capsule lying on the top, body first", true, 0.0f, {1, 2, 2}, true},
        {"capsule lying over the edge", true, 0.0f, {4.6f, 2, 0}, false},
        {"ball on a slope", false, 20.0f, {0, 1.5f, 0}, false},
        {"capsule on a slope, body first", true, 20.0f, {0, 1.5f, 0}, true},
        {"ball under the box, pulled up", false, 0.0f, {0, -2, 0}, false},
    };
    constexpr float kRadius = 0.25f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::Get().Reset(1);
        scene = &LoadScene([](engine::Scene&) {});
        // Under the box, gravity pulls up onto its bottom face.
        const bool under = c.start.y < 0.0f;
        world().SetGravity({0, under ? 9.81f : -9.81f, 0});
        const glm::quat tilt = glm::angleAxis(glm::radians(c.boxTiltDegrees), glm::vec3(0, 0, 1));
        const glm::vec3 boxAt(0, -0.5f, 0);
        engine::SceneObject* box = nullptr;
        const auto addBox = [&] {
            box = &Box("Box", boxAt, {10, 1, 10}).gameObject();
            box->transform().SetRotation(tilt);
        };
        if (!c.bodyFirst)
            addBox();
        auto& body = Object("Body", boxAt + tilt * c.start);
        if (c.capsule) {
            auto* capsule = body.AddComponent<engine::CapsuleCollider>();
            capsule->radius = kRadius;
            capsule->height = 2.0f;
            capsule->direction = 0;  // lies along the box's x
            body.transform().SetRotation(tilt);
        } else {
            body.AddComponent<engine::SphereCollider>()->radius = kRadius;
        }
        auto* rb = body.AddComponent<RigidBody>();
        rb->SetMass(1.0f);
        if (c.bodyFirst)
            addBox();
        Steps(c.boxTiltDegrees == 0.0f ? 120 : 40);
        const glm::vec3 local = glm::inverse(tilt) * (body.transform().position() - boxAt);
        EXPECT_NEAR(local.y, (0.5f + kRadius) * (under ? -1.0f : 1.0f), 0.03f);
        EXPECT_LT(std::abs(local.x), 5.0f + kRadius);
        world().SetGravity({0, -9.81f, 0});
    }
}

TEST_F(RigidBodyTest, FrozenAxesStayUntilTheConstraintsAreRemoved) {
    auto& rb = Crate({0, 0, 0});
    rb.SetUseGravity(false);
    rb.SetConstraints(RigidbodyConstraints::FreezePositionX |
                      RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation);
    rb.AddForce({5, 5, 5}, ForceMode::VelocityChange);
    rb.SetAngularVelocity({3, 3, 3});
    Steps(10);
    glm::vec3 p = rb.transform().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    EXPECT_GT(p.y, 0.5f);
    EXPECT_NEAR(std::abs(glm::dot(rb.transform().rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);

    rb.SetConstraints(RigidbodyConstraints::None);
    rb.AddForce({5, 0, 5}, ForceMode::VelocityChange);
    rb.SetAngularVelocity({0, 3, 0});
    Steps(10);
    p = rb.transform().position();
    EXPECT_GT(p.x, 0.5f);
    EXPECT_GT(p.z, 0.5f);
    EXPECT_LT(std::abs(glm::dot(rb.transform().rotation(), glm::quat(1, 0, 0, 0))), 0.99f);
}

// Friction holds a crate on a gentle slope and gives way on a steep one: the solver clamps
// the friction it applies to what the contact's push allows.
TEST_F(RigidBodyTest, ACrateStaysOnAGentleSlopeAndSlidesOffASteepOne) {
    for (const auto& [degrees, slides] : {std::pair{8.0f, false}, std::pair{25.0f, true}}) {
        SCOPED_TRACE(degrees);
        engine::Engine::Get().Reset(1);
        scene = &LoadScene([](engine::Scene&) {});
        const glm::quat tilt = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
        Box("Slope", {0, -0.5f, 0}, {20, 1, 4}).transform().SetRotation(tilt);
        auto& crate = Crate(tilt * glm::vec3(0, 1.0f, 0));
        crate.transform().SetRotation(tilt);
        Steps(25);  // settled on the slope
        const glm::vec3 from = crate.transform().position();
        Steps(50);
        const float moved = glm::distance(crate.transform().position(), from);
        if (slides)
            EXPECT_GT(moved, 0.5f);
        else
            EXPECT_LT(moved, 0.02f);
    }
}

TEST_F(RigidBodyTest, KinematicWithoutAnEnabledColliderStaysOutOfTheWorld) {
    Floor();
    auto& rb = Crate({0, 2, 0});
    auto* box = rb.GetComponent<engine::BoxCollider>();
    box->SetEnabled(false);
    rb.SetKinematic(true);
    EXPECT_FALSE(rb.isInWorld());
    EXPECT_EQ(world().objectCount(), 1);  // the floor
    box->SetEnabled(true);
    EXPECT_TRUE(rb.isInWorld());
    EXPECT_EQ(world().objectCount(), 2);
    // A dynamic body with its collider off falls through everything.
    box->SetEnabled(false);
    rb.SetKinematic(false);
    Steps(60);
    EXPECT_LT(rb.transform().position().y, -2.0f);
}

TEST_F(RigidBodyTest, IgnoredLayersFallThroughEachOther) {
    Floor().gameObject().layer = 4;
    auto& rb = Crate({0, 2, 0});
    rb.gameObject().layer = 5;
    world().IgnoreLayerCollision(4, 5);
    Steps(60);
    EXPECT_LT(rb.transform().position().y, -2.0f);
    EXPECT_TRUE(world().GetIgnoreLayerCollision(5, 4));
}

TEST_F(RigidBodyTest, DestroyingHalfOfABodyLeavesTheRestConsistent) {
    Floor();
    auto& rb = Crate({0, 2, 0});
    engine::Destroy(rb.GetComponent<engine::BoxCollider>());
    Steps(60);
    EXPECT_LT(rb.transform().position().y, -2.0f);  // a point mass meeting nothing

    auto& other = Crate({3, 2, 0});
    auto* box = other.GetComponent<engine::BoxCollider>();
    engine::Destroy(&other);
    Steps(2);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    // Now static geometry where it stood.
    EXPECT_TRUE(world().SphereCast({3, 2, -5}, 0.1f, {0, 0, 1}, 10).has_value());
}

}  // namespace

// A crate asleep on the floor stops updating its bounds and sits in the broadphase's still
// leaves; what comes at it later must still meet it: a crate dropped on top, a kinematic
// paddle swept into its side (moved between steps, as game code moves it).
TEST_F(RigidBodyTest, ThingsMeetACrateThatFellAsleep) {
    Floor();
    auto& under = Crate({0, 0.5f, 0});
    auto& pushed = Crate({10, 0.5f, 0});
    Steps(100);
    ASSERT_TRUE(under.IsSleeping());
    ASSERT_TRUE(pushed.IsSleeping());

    auto& top = Crate({0, 3, 0});
    auto& paddle = Crate({7, 0.5f, 0});
    paddle.SetKinematic(true);
    for (int i = 1; i <= 60; ++i) {
        paddle.transform().SetPosition({7 + 0.05f * static_cast<float>(i), 0.5f, 0});
        Steps(1);
    }
    Steps(90);
    EXPECT_NEAR(top.transform().position().y, 1.5f, 0.05f);  // stacked, not through
    EXPECT_NEAR(under.transform().position().y, 0.5f, 0.05f);
    // The paddle ends at x = 10: the crate went ahead of it, not through it.
    EXPECT_GT(pushed.transform().position().x, 10.9f);
    EXPECT_NEAR(pushed.transform().position().y, 0.5f, 0.05f);
}
