#include "engine/physics/Ragdoll.h"

#include "engine/core/Log.h"
#include "engine/physics/CharacterJoint.h"
#include "physics/PhysicsFixture.h"

#include <cmath>

namespace {

using engine::Ragdoll;
using engine::SceneObject;
using testing_support::PhysicsFixture;

class RagdollTest : public PhysicsFixture {
protected:
    // A rigid-part humanoid standing at `feet`, hips one unit up.
    Ragdoll& Humanoid(const glm::vec3& feet) {
        SceneObject& root = Object("Enemy", feet);
        const auto bone = [](SceneObject& parent, const char* name,
                             glm::vec3 local) -> SceneObject& {
            SceneObject& b = parent.CreateChild(name);
            b.transform().SetLocalPosition(local);
            return b;
        };
        SceneObject& hips = bone(root, "Hips", {0, 1.0f, 0});
        SceneObject& spine = bone(hips, "Spine", {0, 0.3f, 0});
        bone(spine, "Head", {0, 0.45f, 0});
        bone(bone(spine, "UpperArm.L", {-0.2f, 0.35f, 0}), "LowerArm.L", {-0.3f, 0, 0});
        bone(bone(spine, "UpperArm.R", {0.2f, 0.35f, 0}), "LowerArm.R", {0.3f, 0, 0});
        bone(bone(hips, "UpperLeg.L", {-0.1f, -0.05f, 0}), "LowerLeg.L", {0, -0.45f, 0});
        bone(bone(hips, "UpperLeg.R", {0.1f, -0.05f, 0}), "LowerLeg.R", {0, -0.45f, 0});
        return *root.AddComponent<Ragdoll>();
    }
    static glm::vec3 At(const Ragdoll& r, const char* bone) {
        for (const auto& p : r.parts())
            if (p.bone->name == bone)
                return p.bone->transform().position();
        return glm::vec3(NAN);
    }
};

TEST_F(RagdollTest, KinematicPartsFollowThePoseOutsideTheWorld) {
    Floor();
    Ragdoll& r = Humanoid({0, 0, 0});
    ASSERT_EQ(r.parts().size(), Ragdoll::kBoneNames.size());
    ASSERT_NE(r.mainBody(), nullptr);
    EXPECT_EQ(r.mainBody()->gameObject().name, "Hips");
    int joints = 0;
    for (const auto& p : r.parts()) {
        EXPECT_TRUE(p.body->isKinematic());
        EXPECT_FALSE(p.body->isInWorld());
        EXPECT_FALSE(p.collider->enabled());
        joints += p.joint ? 1 : 0;
    }
    EXPECT_EQ(joints, 10);
    EXPECT_EQ(world().objectCount(), 1);  // only the floor

    // The animation moves the bones; nothing in the world notices.
    r.transform().SetPosition({2, 0, 0});
    Steps(5);
    EXPECT_NEAR(At(r, "Head").x, 2.0f, 1e-5f);
    EXPECT_FALSE(world().SphereCast({2, 1.2f, -5}, 0.1f, {0, 0, 1}, 10).has_value());
}

TEST_F(RagdollTest, TurnedDynamicItFallsAsOneBody) {
    Floor();
    Ragdoll& r = Humanoid({0, 0, 0});
    r.totalMass = 40.0f;  // set after the parts were made: still counts
    const float neck = glm::distance(At(r, "Head"), At(r, "Spine"));
    const float shin = glm::distance(At(r, "LowerLeg.L"), At(r, "UpperLeg.L"));
    r.SetKinematic(false);
    EXPECT_EQ(world().objectCount(), 12);
    Steps(1);
    float mass = 0.0f;
    for (const auto& p : r.parts()) {
        mass += p.body->mass();
        EXPECT_TRUE(p.body->isInWorld());
        if (p.joint) {
            EXPECT_TRUE(p.joint->isFormed()) << p.bone->name;
        }
    }
    Steps(150);                        // three seconds
    EXPECT_LT(At(r, "Head").y, 0.8f);  // collapsed
    for (const auto& p : r.parts()) {
        const glm::vec3 at = p.bone->transform().position();
        EXPECT_GT(at.y, -0.05f) << p.bone->name;  // on the floor, not through it
        EXPECT_LT(glm::length(at), 2.5f) << p.bone->name;
    }
    // The joints held the parts together.
    EXPECT_NEAR(glm::distance(At(r, "Head"), At(r, "Spine")), neck, 0.05f);
    EXPECT_NEAR(glm::distance(At(r, "LowerLeg.L"), At(r, "UpperLeg.L")), shin, 0.05f);

    // Back to kinematic: out of the world again.
    r.SetKinematic(true);
    EXPECT_EQ(world().objectCount(), 1);
}

TEST_F(RagdollTest, AForceOnTheMainBodyLaunchesTheWholeBody) {
    // The final blow's weakest and strongest launches: a continuous force for one step.
    for (const float force : {30000.0f, 60000.0f}) {
        SCOPED_TRACE(force);
        engine::Engine::Get().Reset(1);
        scene = &LoadScene([](engine::Scene&) {});
        Floor();
        Ragdoll& r = Humanoid({0, 0, 0});
        r.SetKinematic(false);
        Steps(1);
        r.mainBody()->AddForce({0, force, 0});
        Steps(1);
        EXPECT_GT(r.mainBody()->velocity().y, 10.0f);
        float highest = 0.0f;
        float longest = 0.0f;  // head to foot: the joints must not let go
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            highest = std::max(highest, At(r, "Head").y);
            longest = std::max(longest, glm::distance(At(r, "Head"), At(r, "LowerLeg.R")));
            for (const auto& p : r.parts())
                ASSERT_TRUE(std::isfinite(p.bone->transform().position().y)) << p.bone->name;
        }
        EXPECT_GT(highest, 5.0f);
        EXPECT_LT(longest, 2.5f);
    }
}

// A launched body that has landed and come to rest falls asleep (it costs nothing from then
// on) and stays where it lay; a push wakes it again.
TEST_F(RagdollTest, ALaunchedBodyAtRestFallsAsleepUntilPushed) {
    Floor();
    Ragdoll& r = Humanoid({0, 0, 0});
    r.SetKinematic(false);
    Steps(1);
    r.mainBody()->AddForce({0, 30000.0f, 0});
    auto asleep = [&] {
        for (const auto& p : r.parts())
            if (!p.body->IsSleeping())
                return false;
        return true;
    };
    int steps = 0;
    for (; steps < 600 && !asleep(); ++steps)  // twelve seconds at most
        Steps(1);
    EXPECT_TRUE(asleep()) << "still awake after " << steps * 0.02f << " s";
    EXPECT_GT(steps, 100);  // not in the air: the flight alone takes over two seconds
    const glm::vec3 head = At(r, "Head");
    EXPECT_LT(head.y, 0.8f);
    Steps(50);
    EXPECT_EQ(At(r, "Head"), head);

    r.mainBody()->AddForce({0, 2000.0f, 0});
    Steps(1);
    EXPECT_FALSE(r.mainBody()->IsSleeping());
}

TEST_F(RagdollTest, MissingBonesAreSkipped) {
    std::vector<std::string> lines;
    engine::log::SetCapture(&lines);
    SceneObject& root = Object("Dummy", {0, 0, 0});
    root.CreateChild("Hips").CreateChild("Spine");
    auto* r = root.AddComponent<Ragdoll>();
    engine::log::SetCapture(nullptr);
    EXPECT_EQ(r->parts().size(), 2u);
    EXPECT_NE(r->mainBody(), nullptr);
    EXPECT_FALSE(lines.empty());
    r->SetKinematic(false);
    Steps(10);  // falls without trouble
}

}  // namespace
