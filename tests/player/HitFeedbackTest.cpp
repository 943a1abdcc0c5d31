/*
 * Checks the visible answers to blows on small hand-built scenes instead of the full game: a
 * particle trail that moves between limbs, an emission flash on a renderer's materials, and face
 * expressions shown by shifting the eye texture. Each test builds its objects inside the scene
 * callback, keeps pointers to them, and runs a frame before using the components. Results are read
 * from the engine objects themselves, such as parents, material colours and texture offsets.
 */
#include "common/SceneFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/FloatVariable.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/content/BrawlerClips.h"
#include "game/player/AttackTrailController.h"
#include "game/player/BodyHitEffect.h"
#include "game/player/CharacterSkinController.h"

#include <glm/geometric.hpp>

namespace {

class HitFeedbackTest : public testing_support::SceneFixture {
protected:
    void TearDown() override {
        // Key state is static and outlives the scene, so keys still held by a test would leak into
        // the next one.
        engine::Input::Reset();
        SceneFixture::TearDown();
    }
};

TEST_F(HitFeedbackTest, TrailFollowsTheStrikingLimbWithoutRestarting) {
    game::AttackTrailController* trails = nullptr;
    engine::ParticleSystem* particle = nullptr;
    LoadScene([&](engine::Scene& s) {
        engine::SceneObject& body = s.CreateObject("Body");
        engine::SceneObject& trail = body.CreateChild("Trail");
        particle = trail.AddComponent<engine::ParticleSystem>();
        // Looping keeps the effect from ending by itself, so a stop must come from the controller.
        particle->looping = true;
        trails = body.AddComponent<game::AttackTrailController>();
        trails->trail = &trail.transform();
        trails->PunchPos = &body.CreateChild("PunchPos").transform();
        const char* limbs[] = {"RightHand", "LeftHand", "RightFoot", "LeftFoot"};
        engine::Transform** slots[] = {&trails->rightHand, &trails->leftHand, &trails->rightFoot,
                                       &trails->leftFoot};
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject& limb = body.CreateChild(limbs[i]);
            // Limbs stand at different points away from the body's origin, so a trail that kept
            // its world position on reparenting would fail the zero local offset check.
            limb.transform().SetLocalPosition({static_cast<float>(i), 1.0f, 0.0f});
            *slots[i] = &limb.transform();
        }
    });
    Frames(1);
    EXPECT_FALSE(particle->isPlaying());
    struct Case {
        int type;
        const char* limb;
    };
    // Types 7 and -1 lie outside 0 to 3 and are expected to leave the trail on LeftFoot, where
    // type 3 has just put it. Type 1 comes last to show that a valid type still moves it
    // afterwards.
    for (const Case c : {Case{0, "RightHand"}, Case{2, "RightFoot"}, Case{3, "LeftFoot"},
                         Case{7, "LeftFoot"}, Case{-1, "LeftFoot"}, Case{1, "LeftHand"}}) {
        SCOPED_TRACE(c.type);
        trails->SetTrailParent(c.type);
        EXPECT_EQ(trails->trail->parent()->gameObject().name, c.limb);
        EXPECT_EQ(trails->PunchPos->parent(), trails->trail->parent());
        EXPECT_FLOAT_EQ(glm::length(trails->trail->localPosition()), 0.0f);
        EXPECT_TRUE(particle->isPlaying());
    }
    // No frame has run since the trail started. Three frames then advance its clock, and a restart
    // would put it back to the beginning and fail the comparison.
    const float playing = particle->time();
    Frames(3);
    trails->SetTrailParent(0);  // already playing: moved, not restarted
    EXPECT_GT(particle->time(), playing);
    trails->TrailIdle();
    EXPECT_FALSE(particle->isPlaying());
}

TEST_F(HitFeedbackTest, FlashRunsOnEveryMaterialAndReturnsToTheStartColour) {
    engine::MeshRenderer* body = nullptr;
    game::BodyHitEffect* flash = nullptr;
    LoadScene([&](engine::Scene& s) {
        engine::SceneObject& o = s.CreateObject("Body");
        body = o.AddComponent<engine::MeshRenderer>();
        body->SetSharedMaterials({engine::Material::Shared("FlashA"),
                                  engine::Material::Shared("FlashB"),
                                  engine::Material::Shared("FlashC")});
        flash = o.AddComponent<game::BodyHitEffect>();
        flash->skinnedMeshRenderer = body;
        flash->Time = engine::FloatVariable::Shared("FlashTestSeconds");
        flash->Time->Value = 0.5f;
        flash->skinEmissionColor = {2.0f, 0.0f, 0.0f, 1.0f};
    });
    Frames(1);
    flash->PlayEffect();
    // Halfway through the 0.5 second flash. Between white and the peak of (2, 0, 0), an even blend
    // would give red 1.5 and green 0.5, and the bounds leave room for easing.
    Seconds(0.25f);
    for (engine::Material* m : body->materials()) {
        const glm::vec4 c = m->GetColor("_emission");
        EXPECT_GT(c.r, 1.2f);
        EXPECT_LT(c.g, 0.8f);
    }
    // That makes 0.55 seconds in total, just past the end. The comparison is exact, so the start
    // colour has to be restored, not merely approached.
    Seconds(0.3f);
    for (engine::Material* m : body->materials())
        EXPECT_EQ(m->GetColor("_emission"), glm::vec4(1.0f));
}

TEST_F(HitFeedbackTest, ExpressionsMoveOnlyTheEyesAndKeysApplyInTableOrder) {
    engine::MeshRenderer* eyes = nullptr;
    engine::MeshRenderer* skin = nullptr;
    engine::Animator* animator = nullptr;
    game::CharacterSkinController* face = nullptr;
    LoadScene([&](engine::Scene& s) {
        engine::SceneObject& model = s.CreateObject("Model");
        animator = model.AddComponent<engine::Animator>(&game::brawler::PlayerController());
        skin = model.AddComponent<engine::MeshRenderer>();
        engine::SceneObject& eyeObject = model.CreateChild("Eyes");
        eyeObject.tag = "PlayerEyes";
        eyes = eyeObject.AddComponent<engine::MeshRenderer>();
        face = model.AddComponent<game::CharacterSkinController>();
    });
    Frames(1);
    // One material comes from the skin and one from the child tagged PlayerEyes.
    ASSERT_EQ(face->characterMaterials.size(), 2u);
    face->ChangeEyeOffset(game::EyePosition::dead);
    EXPECT_EQ(eyes->material()->mainTextureOffset(), glm::vec2(0.33f, 0.66f));
    EXPECT_EQ(skin->material()->mainTextureOffset(), glm::vec2(0.0f));

    // Both keys go down before the same frame, so both expressions apply and the later one decides
    // the final offset.
    engine::Input::SetKey(engine::Key::Digit2, true);
    engine::Input::SetKey(engine::Key::Digit3, true);
    Frames(1);
    EXPECT_EQ(eyes->material()->mainTextureOffset(), glm::vec2(0.33f, 0.0f));  // happy last
    // The trigger may still be pending or already spent on entering the state, depending on how
    // far the animator got.
    EXPECT_TRUE(animator->GetTrigger("happy") || animator->IsInState("happy"));
}

}  // namespace
