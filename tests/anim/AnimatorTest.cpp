/*
 * Exercises the animator from single parameters up to whole fighters: damping, triggers,
 * transitions, clip events, blending, baked poses and reduced posing rates. The fixture loads a
 * scene with a humanoid that carries an Animator and a HitRecorder, and a bystander that has only
 * a recorder. A typical test sets a parameter, steps frames, then reads the state, a bone's
 * rotation or the recorded hits. Events travel from a clip to operations registered by name on
 * components of the animator's object, which is how the recorder sees them.
 */
#include "engine/anim/Animator.h"

#include "common/SceneFixture.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Humanoid.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/View.h"
#include "engine/render/Camera.h"
#include "game/content/BrawlerClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorParameterType;
using engine::ConditionMode;
using engine::HumanBone;

// Records every "HitEvent" with the game time it arrived at.
class HitRecorder : public engine::Component {
public:
    // Registering a name makes it reachable from clip events, delayed Invoke calls and
    // CallOperation alike. A handler may take no arguments or receive the event's OperationArgs.
    HitRecorder() {
        RegisterOperation("HitEvent", [this] { hits.push_back(engine::Time::time); });
        RegisterOperation("SetTrailParent", [this](const engine::OperationArgs& e) {
            limbs.push_back(e.intParameter);
        });
    }
    std::vector<double> hits;
    std::vector<int> limbs;
};

// Idle (looping) and a 0.5 s "Attack" with its impact at 0.3 s, back to idle at its end.
AnimatorController MakeController() {
    AnimatorController c;
    c.name = "Test";
    AnimationClip idle("Idle", 1.0f, true);
    idle.Key(0.0f, {{HumanBone::UpperLegR, {0, 0, 0}}});
    AnimationClip attack("Attack", 0.5f, false);
    attack.Key(0.0f, {{HumanBone::UpperLegR, {0, 0, 0}}});
    // The leg swings through 90 degrees and arrives at 0.3 s, the same moment as the event, so
    // pose and impact agree.
    attack.Key(0.3f, {{HumanBone::UpperLegR, {-90, 0, 0}}});
    attack.Event(0.3f, "HitEvent");
    AnimationClip ko("KO", 0.5f, false);
    // The states keep the addresses of clips owned by the controller. The controller holds its
    // clips through pointers, so those addresses stay good as more clips are added. The returned
    // integers are the state indices that the transitions below refer to.
    const int sIdle = c.AddState("Idle", &c.AddClip(std::move(idle)));
    const int sAttack = c.AddState("Attack", &c.AddClip(std::move(attack)));
    const int sKo = c.AddState("KO", &c.AddClip(std::move(ko)));
    // Any-state transitions can't leave KO, and it has no exit transition either, which makes it
    // an end state.
    c.states[static_cast<size_t>(sKo)].acceptsAnyState = false;
    c.AddParameter("Attack", AnimatorParameterType::Trigger);
    c.AddParameter("KO", AnimatorParameterType::Trigger);
    // Allowing a transition to itself lets a new trigger restart Attack while it is still playing.
    // KO below leaves the flag alone.
    c.AddAnyStateTransition(sAttack, {{ConditionMode::If, "Attack", 0}}, 0.05f)
        .canTransitionToSelf = true;
    c.AddAnyStateTransition(sKo, {{ConditionMode::If, "KO", 0}}, 0.0f);
    // The 1.0 is a share of the clip and not seconds: the exit comes at 1.0 × 0.5 s = 0.5 s,
    // followed by a 0.1 s blend into Idle.
    c.AddExitTransition(sAttack, sIdle, 1.0f, 0.1f);
    return c;
}

class AnimatorTest : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        controller = MakeController();
        LoadScene([this](engine::Scene& s) {
            engine::SceneObject& o = s.CreateObject("Fighter");
            engine::BuildHumanoid(o);
            animator = o.AddComponent<Animator>(&controller);
            recorder = o.AddComponent<HitRecorder>();
            engine::SceneObject& other = s.CreateObject("Bystander");
            bystander = other.AddComponent<HitRecorder>();
        });
        // One frame lets the new components start, so every fixture test begins with the animator
        // running in Idle.
        Frames(1);
    }
    // The animator is given this object's address, so it is a member and not a local of SetUp.
    AnimatorController controller;
    Animator* animator = nullptr;
    HitRecorder* recorder = nullptr;
    HitRecorder* bystander = nullptr;
};

TEST(AnimatorDamping, DampedFloatsConvergeWithoutOvershootAtAnyFrameRate) {
    struct Case {
        float dampTime;
        float fps;
    };
    const Case cases[] = {{0.1f, 60}, {0.1f, 30}, {0.2f, 60}, {0.2f, 144}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "damp " << c.dampTime << " fps " << c.fps);
        // No controller is attached, so the parameter comes into being through SetFloat itself.
        Animator a;
        const float dt = 1.0f / c.fps;
        float previous = 0.0f;
        float atDampTime = 0.0f;
        // t is the time reached after each step, so it starts at dt. The 1e-4 keeps accumulated
        // rounding from dropping the last step: with 0.1 s damping at 60 fps that is the 30th, at
        // 0.5 s.
        for (float t = dt; t <= 5.0f * c.dampTime + 1e-4f; t += dt) {
            a.SetFloat("InputMagnitude", 1.0f, c.dampTime, dt);
            const float v = a.GetFloat("InputMagnitude");
            EXPECT_GE(v, previous);
            EXPECT_LE(v, 1.0f);
            previous = v;
            // This keeps the last value reached at or before one damping time.
            if (t <= c.dampTime + 1e-4f)
                atDampTime = v;
        }
        // Part of the way after one damping time, settled after five, whatever the rate.
        EXPECT_GT(atDampTime, 0.4f);
        // The band leaves room for the exact curve. A plain exponential approach, for example,
        // gives about 0.63 after one damping time and 0.993 after five, which passes both this
        // check and the next.
        EXPECT_LT(atDampTime, 0.8f);
        EXPECT_NEAR(previous, 1.0f, 0.01f);
    }
}

TEST(AnimatorDamping, ZeroDampTimeSetsAtOnceAndZeroStepKeepsTheValue) {
    Animator a;
    a.SetFloat("Speed", 0.7f, 0.0f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.7f);
    a.SetFloat("Speed", 0.0f, 0.1f, 0.0f);  // a paused frame
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.7f);
    // The overload without damping stores the value directly, and negative values are not clamped.
    a.SetFloat("Speed", -0.4f);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), -0.4f);
}

TEST_F(AnimatorTest, DeclaredParametersStartAtTheirDefaultsAndTyposAreReported) {
    AnimatorController c;
    c.name = "Defaults";
    // Defaults are given as floats for every parameter type; 1.0 reads back as true for a Bool.
    c.AddParameter("Grounded", AnimatorParameterType::Bool, 1.0f);
    c.AddParameter("Speed", AnimatorParameterType::Float, 0.25f);
    Animator early(&c);  // parameters exist before the animator joins a scene
    EXPECT_TRUE(early.GetBool("Grounded"));
    EXPECT_FLOAT_EQ(early.GetFloat("Speed"), 0.25f);
    std::vector<std::string> log;
    engine::log::SetCapture(&log);
    early.SetFloat("Speed", 1.0f);
    EXPECT_TRUE(log.empty());
    early.SetFloat("Sped", 1.0f);
    early.SetFloat("Sped", 2.0f);
    // Capture ends before the ASSERT below, which can leave the test early while the log still
    // pointed at a local vector.
    engine::log::SetCapture(nullptr);
    ASSERT_EQ(log.size(), 1u);  // once per name
    EXPECT_NE(log[0].find("Sped"), std::string::npos);
    // An undeclared name is reported but still stored, so the second write is the one read back.
    EXPECT_FLOAT_EQ(early.GetFloat("Sped"), 2.0f);
}

TEST_F(AnimatorTest, ATriggerFiresItsTransitionOnceAndIsTaken) {
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetTrigger("Attack");
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Attack"));
    // Entering Attack consumes the trigger. Since Attack may transition to itself, a trigger left
    // set would restart it and record further hits.
    EXPECT_FALSE(animator->GetTrigger("Attack"));
    Seconds(1.0f);
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_EQ(recorder->hits.size(), 1u);  // one play, not a replay from a stale trigger
}

TEST_F(AnimatorTest, ATriggerNoTransitionTakesStaysSet) {
    animator->SetTrigger("KO");
    Frames(2);
    ASSERT_TRUE(animator->IsInState("KO"));
    animator->SetTrigger("Attack");
    // A full second gives the trigger many frames in which to be taken, and KO still refuses it.
    // It then stays set until ResetTrigger clears it.
    Seconds(1.0f);
    EXPECT_TRUE(animator->IsInState("KO"));  // an end state is never left
    EXPECT_TRUE(animator->GetTrigger("Attack"));
    animator->ResetTrigger("Attack");
    EXPECT_FALSE(animator->GetTrigger("Attack"));
}

TEST_F(AnimatorTest, ClipEventsFireOncePerPlayAtTheirTime) {
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(testing::Message() << "time scale " << scale);
        recorder->hits.clear();
        engine::Time::timeScale = scale;
        animator->SetTrigger("Attack");
        const double start = engine::Time::time;
        // At scale 0.5 these two seconds are only 1 s of game time, still enough for the 0.5 s
        // clip and the blend back to Idle.
        Seconds(2.0f);
        ASSERT_EQ(recorder->hits.size(), 1u);
        // The frame that reaches 0.3 s of clip time (game time; each frame is dt × scale).
        const double frame = (1.0 / 60.0) * scale;
        // At scale 1 a frame is about 0.0167 s, so the hit must fall between 0.3 and 0.3167 s; at
        // 0.5 the upper limit is about 0.3083 s. The 1e-6 allows for rounding.
        EXPECT_GE(recorder->hits[0] - start, 0.3 - 1e-6);
        EXPECT_LE(recorder->hits[0] - start, 0.3 + frame + 1e-6);
        EXPECT_TRUE(bystander->hits.empty());  // only the animator's own object
    }
}

TEST_F(AnimatorTest, ClipEventsAndNamedCallsReachTheSameOperations) {
    // The operation a clip event runs is the one a delayed call of that name runs, with the
    // event's parameters (none for the call).
    animator->SetTrigger("Attack");
    Seconds(2.0f);
    ASSERT_EQ(recorder->hits.size(), 1u);
    recorder->Invoke("HitEvent", 0.5f);
    // The delayed call is due at 0.5 s: nothing has happened at 0.4 s, and it has run by 0.6 s.
    Seconds(0.4f);
    EXPECT_EQ(recorder->hits.size(), 1u);
    Seconds(0.2f);
    EXPECT_EQ(recorder->hits.size(), 2u);
    EXPECT_TRUE(recorder->CallOperation("SetTrailParent", {0.0f, 3, ""}));
    EXPECT_EQ(recorder->limbs, std::vector<int>{3});
    // An unknown name is answered with false, so a caller can tell that nothing ran.
    EXPECT_FALSE(recorder->CallOperation("NoSuchEvent"));
    // Operations belong to the component that registered them, so the animator does not gain the
    // recorder's even though both sit on one object.
    EXPECT_FALSE(animator->HasOperation("HitEvent"));
}

TEST_F(AnimatorTest, RestartingAnAttackMidPlayPlaysItAgainWithItsOwnEvent) {
    animator->SetTrigger("Attack");
    // At 0.4 s the impact at 0.3 s has passed but the clip has not ended at 0.5 s. The restart
    // goes back to the beginning, so the event fires a second time.
    Seconds(0.4f);
    ASSERT_EQ(recorder->hits.size(), 1u);
    animator->SetTrigger("Attack");
    Seconds(1.0f);
    EXPECT_EQ(recorder->hits.size(), 2u);
}

TEST_F(AnimatorTest, ALoopingClipFiresItsEventOncePerCycle) {
    AnimatorController c;
    AnimationClip step("Step", 1.0f, true);
    step.Event(0.5f, "HitEvent");
    c.AddState("Step", &c.AddClip(std::move(step)));
    engine::SceneObject& o = engine::CreateObject("Walker");
    o.AddComponent<Animator>(&c);
    auto* steps = o.AddComponent<HitRecorder>();
    // The event falls at 0.5, 1.5 and 2.5 s; the next would come at 3.5 s, after the wait ends.
    Seconds(3.2f);
    EXPECT_EQ(steps->hits.size(), 3u);
}

TEST_F(AnimatorTest, ABoneDestroyedOnItsOwnIsNoLongerPosed) {
    engine::Transform* leg = animator->bone(HumanBone::LowerLegR);
    ASSERT_NE(leg, nullptr);
    engine::Destroy(&leg->gameObject());
    animator->SetTrigger("Attack");
    Seconds(0.5f);  // would write through a freed bone (caught by the sanitizer build)
    // The lookup gives null once the bone has gone, so callers have to check the result before
    // using it.
    EXPECT_EQ(animator->bone(HumanBone::LowerLegR), nullptr);
}

TEST_F(AnimatorTest, ADisabledAnimatorNeitherPosesNorSendsEvents) {
    animator->SetTrigger("Attack");
    // One frame takes the animator into Attack, so it is disabled in the middle of a swing and
    // before the impact.
    Frames(1);
    animator->SetEnabled(false);
    engine::Transform* leg = animator->bone(HumanBone::UpperLegR);
    ASSERT_NE(leg, nullptr);
    const glm::quat held = leg->localRotation();
    Seconds(1.0f);
    EXPECT_TRUE(recorder->hits.empty());
    // For unit quaternions a dot product of 1 means the same rotation, so the leg has not moved
    // although the full swing would have fitted into that second.
    EXPECT_FLOAT_EQ(glm::dot(held, leg->localRotation()), 1.0f);
}

TEST_F(AnimatorTest, AFloatBlendsNeighbouringClips) {
    AnimatorController c;
    AnimationClip slow("Slow", 1.0f, true), fast("Fast", 1.0f, true);
    slow.Key(0.0f, {{HumanBone::Spine, {0, 0, 0}}});
    fast.Key(0.0f, {{HumanBone::Spine, {40, 0, 0}}});
    engine::BlendTree1D tree;
    tree.parameter = "Speed";
    // The child with threshold 1 is listed before the one with threshold 0, so blending cannot
    // depend on the children being given in rising order.
    tree.children = {{&c.AddClip(std::move(fast)), 1.0f, 1.0f},
                     {&c.AddClip(std::move(slow)), 0.0f, 1.0f}};
    c.AddBlendState("Move", std::move(tree));
    Animator& a = *engine::CreateObject("Blended").AddComponent<Animator>(&c);
    struct Case {
        float speed;
        float degrees;
    };
    // Halfway between the thresholds gives 0.5 × 40 = 20 degrees. Values outside them, -1 and 3,
    // hold the nearest clip and do not extrapolate.
    for (const Case& k : {Case{-1.0f, 0.0f}, Case{0.0f, 0.0f}, Case{0.5f, 20.0f}, Case{1.0f, 40.0f},
                          Case{3.0f, 40.0f}}) {
        SCOPED_TRACE(k.speed);
        a.SetFloat("Speed", k.speed);
        // Advance evaluates the pose directly, without stepping a frame of the scene.
        a.Advance(0.01f);
        const float deg = glm::degrees(glm::angle(a.pose()[HumanBone::Spine].rotation));
        EXPECT_NEAR(deg, k.degrees, 0.5f);
    }
}

TEST(AnimationClip, BakedPosesFollowTheKeysAndAFreshKeyBakesAgain) {
    for (const AnimatorController* c :
         {&game::brawler::PlayerController(), &game::brawler::EnemyController(),
          &game::brawler::EnemySwingController()}) {
        for (const auto& clip : c->clips) {
            SCOPED_TRACE(clip->name);
            // The range starts before the clip and runs half a length past its end, so looping and
            // holding are compared as well as the keyed part.
            for (float t = -0.1f; t < clip->length * 1.5f; t += 0.0137f) {
                const engine::Pose exact = clip->Sample(t);
                const engine::Pose baked = clip->SampleBaked(t);
                for (size_t b = 0; b < engine::kHumanBoneCount; ++b) {
                    const float apart = glm::degrees(glm::angle(
                        glm::inverse(exact.bones[b].rotation) * baked.bones[b].rotation));
                    // A quaternion and its negative are the same rotation, so two nearly equal
                    // poses may measure close to 360 degrees apart. Taking the smaller way round
                    // turns 359.8 into 0.2.
                    ASSERT_LT(std::min(apart, 360.0f - apart), 0.5f) << "bone " << b << " at " << t;
                    ASSERT_LT(glm::distance(exact.bones[b].offset, baked.bones[b].offset), 5e-3f);
                }
            }
        }
    }
    AnimationClip swing("Swing", 1.0f, false);
    swing.Key(0.0f, {{HumanBone::Spine, {0, 0, 0}}});
    swing.Key(1.0f, {{HumanBone::Spine, {80, 0, 0}}});
    EXPECT_NEAR(glm::degrees(glm::angle(swing.SampleBaked(1.0f)[HumanBone::Spine].rotation)), 80.0f,
                0.1f);
    // A second key at the same time replaces the first. The clip has been baked by now, so an
    // outdated bake would still answer 80 and not 20.
    swing.Key(1.0f, {{HumanBone::Spine, {20, 0, 0}}});
    EXPECT_NEAR(glm::degrees(glm::angle(swing.SampleBaked(1.0f)[HumanBone::Spine].rotation)), 20.0f,
                0.1f);
}

TEST_F(AnimatorTest, SmallAndUnseenFightersArePosedLessOftenAndKeepTheirEventsOnTime) {
    // The fighter stands at the origin; the camera looks at it from near, from far, and away.
    engine::SceneObject& cam = engine::CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<engine::Camera>();
    struct Case {
        const char* name;
        glm::vec3 at;
        glm::vec3 lookAt;
        // Twelve means posed on every frame, six on every second one and three on every fourth.
        int posedOfTwelve;
    };
    const Case cases[] = {
        {"near", {0, 1, -4}, {0, 1, 0}, 12},
        {"far", {0, 1, -60}, {0, 1, 0}, 6},
        {"looking away", {0, 1, -4}, {0, 1, -10}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cam.transform().SetPosition(c.at);
        cam.transform().SetRotation(engine::LookRotation(glm::normalize(c.lookAt - c.at)));
        Frames(2);
        recorder->hits.clear();
        animator->SetTrigger("Attack");
        const double start = engine::Time::time;
        engine::Transform* leg = animator->bone(HumanBone::UpperLegR);
        int posed = 0;
        // Twelve frames are 0.2 s, inside the 0.3 s swing. The leg is turning throughout, about 5
        // degrees a frame on average, so each frame that poses it shows up as a change.
        for (int i = 0; i < 12; ++i) {
            const glm::quat before = leg->localRotation();
            Frames(1);
            posed += glm::dot(before, leg->localRotation()) < 1.0f - 1e-7f ? 1 : 0;
        }
        EXPECT_EQ(posed, c.posedOfTwelve);
        Seconds(1.0f);
        ASSERT_EQ(recorder->hits.size(), 1u);
        // The limit is the same single frame for all three cases: skipping poses must not delay
        // events, even when only every fourth frame is posed.
        EXPECT_LE(recorder->hits[0] - start, 0.3 + 1.0 / 60.0 + 1e-6);
    }
    EXPECT_TRUE(engine::View::fresh());
}

}  // namespace
