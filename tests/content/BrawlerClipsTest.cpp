/*
 * Plays the player and enemy animation controllers on a humanoid skeleton in a small scene and
 * checks what comes out of them. Poses are judged by the positions of named bones, strikes by how
 * often the "HitEvent" operation reaches a counting component on the same object. Each controller
 * test first builds the scene, then sets triggers or parameters, steps time and looks at the
 * state, the bones and the count.
 */
#include "game/content/BrawlerClips.h"

#include "common/SceneFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::HumanBone;

class Counter : public engine::Component {
public:
    Counter() {
        RegisterOperation("HitEvent", [this] { ++hits; });
    }
    int hits = 0;
};

// The three pointers are null until Build has run, and each Build points them at a new fighter
// whose count starts at zero.
class BrawlerClipsTest : public testing_support::SceneFixture {
protected:
    void Build(const engine::AnimatorController& controller) {
        // The builder runs inside LoadScene, so the pointers are set before the frames below are
        // stepped.
        LoadScene([&](engine::Scene& s) {
            root = &s.CreateObject("Fighter");
            engine::BuildHumanoid(*root);
            animator = root->AddComponent<engine::Animator>(&controller);
            counter = root->AddComponent<Counter>();
        });
        Frames(2);
    }
    // The bone must exist, because the lookup result is followed without a null check.
    glm::vec3 At(const char* bone) const {
        return root->FindInChildren(bone)->transform().position();
    }
    engine::SceneObject* root = nullptr;
    engine::Animator* animator = nullptr;
    Counter* counter = nullptr;
};

TEST_F(BrawlerClipsTest, HumanoidBuildsTheNamedBonesStandingOnTheRoot) {
    engine::HumanoidBones bones;
    engine::SceneObject* body = nullptr;
    LoadScene([&](engine::Scene& s) {
        body = &s.CreateObject("Body");
        bones = engine::BuildHumanoid(*body);
    });
    engine::SceneObject& skeletonRoot = *body;
    // Names and bones are matched by index, so both arrays must keep the same order.
    for (size_t i = 0; i < engine::kHumanBoneCount; ++i) {
        const std::string name(engine::kHumanBoneNames[i]);
        ASSERT_NE(skeletonRoot.FindInChildren(name), nullptr) << name;
        EXPECT_EQ(skeletonRoot.FindInChildren(name), bones.bones[i]);
    }
    const engine::HumanoidProportions p;
    const glm::vec3 knee = bones[HumanBone::LowerLegL]->transform().position();
    EXPECT_NEAR(knee.y, p.lowerLegLength + 0.06f, 1e-4f);
    EXPECT_GT(bones[HumanBone::Head]->transform().position().y, 1.3f);
    EXPECT_LT(bones[HumanBone::UpperArmL]->transform().position().x, 0.0f);  // .L is on −x
}

TEST_F(BrawlerClipsTest, PlayerClipsLookLikeTheirNamesAndStrikeOnce) {
    Build(game::brawler::PlayerController());
    // Rest positions are read before any trigger, so the checks below measure how far a bone
    // moved.
    const glm::vec3 restFoot = At("LowerLeg.R");
    const glm::vec3 restHand = At("LowerArm.R");
    const glm::vec3 restHead = At("Head");
    struct Case {
        const char* trigger;
        float atSeconds;  // when the look is checked
        int hits;
    };
    // Times are rounded to whole frames: 0.38 s at 60 frames a second is 22.8, so 23 frames are
    // stepped.
    const Case cases[] = {{"AirKick", 0.38f, 1}, {"AirKick2", 0.36f, 1}, {"AirPunch", 0.4f, 1},
                          {"AirKick3", 0.4f, 1}, {"Special1", 0.85f, 1}, {"GroundPunch", 0.25f, 1},
                          {"Dodge", 0.15f, 0},   {"Hit", 0.1f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        // One fighter serves all the cases, so the count starts over for each.
        counter->hits = 0;
        animator->SetTrigger(c.trigger);
        Seconds(c.atSeconds);
        EXPECT_TRUE(animator->IsInState(c.trigger));
        // The impact lands by the look's moment, well before a follow-up press may restart
        // the clip (the scene's ordinary attack keeps the player busy 0.5 s).
        EXPECT_EQ(counter->hits, c.hits);
        const std::string name = c.trigger;
        if (name == "AirKick" || name == "AirKick3") {  // the right knee comes up
            EXPECT_GT(At("LowerLeg.R").y, restFoot.y + 0.3f);
        } else if (name == "AirPunch") {  // the right fist goes out in front
            EXPECT_GT(At("LowerArm.R").z, restHand.z + 0.2f);
        } else if (name == "GroundPunch") {  // crouched
            EXPECT_LT(At("Head").y, restHead.y - 0.2f);
        }
        // Two more seconds outlast the clip, which would expose a second event and brings the next
        // case back to Locomotion.
        Seconds(2.0f);
        EXPECT_EQ(counter->hits, c.hits);  // once per play
        EXPECT_TRUE(animator->IsInState("Locomotion"));
    }
    for (const char* fall : {"KO", "Death"}) {
        SCOPED_TRACE(fall);
        // A fall holds its state instead of returning to Locomotion, so each one needs a fresh
        // fighter.
        Build(game::brawler::PlayerController());
        animator->SetTrigger(fall);
        Seconds(2.0f);
        EXPECT_TRUE(animator->IsInState(fall));
        EXPECT_LT(At("Head").y, 0.5f);  // lying on the floor
    }
}

TEST_F(BrawlerClipsTest, EnemyStrikesAndDiesAndLocomotionFollowsItsFloats) {
    Build(game::brawler::EnemyController());
    animator->SetBool("Strafe", true);
    animator->SetFloat("StrafeDirection", 1.0f);
    // Ten frames, a sixth of a second, leave time for the state change before it is checked.
    Frames(10);
    EXPECT_TRUE(animator->IsInState("Strafe"));
    animator->SetBool("Strafe", false);
    animator->SetFloat("InputMagnitude", 1.0f);
    Frames(10);
    EXPECT_TRUE(animator->IsInState("Locomotion"));
    animator->SetTrigger("AirPunch");
    Seconds(1.5f);
    EXPECT_EQ(counter->hits, 1);
    animator->SetTrigger("Death");
    Seconds(1.5f);
    EXPECT_TRUE(animator->IsInState("Death"));
    EXPECT_LT(At("Head").y, 0.5f);
}

}  // namespace
