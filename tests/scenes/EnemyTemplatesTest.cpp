/*
 * Instantiates one figure from each enemy template plus the dummy in a single scene, then checks
 * that each is ready to fight: tagged and layered as an enemy, able to raise a hit from its
 * animation, and with its ragdoll held back. Each figure is also reduced to a text signature, and
 * a set of these shows whether two figures look alike.
 */
#include "game/scenes/ArenaContent.h"

#include "common/SceneFixture.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Scene.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/arena/EnemyScript.h"
#include "game/scenes/Layers.h"

#include <set>

namespace {

class EnemyTemplatesTest : public testing_support::SceneFixture {};

/// The names of what a figure carries beyond its body, and its height: what tells kinds apart.
std::string Signature(engine::SceneObject& root) {
    std::string out;
    std::vector<engine::MeshRenderer*> shapes;
    root.GetComponentsInChildren<engine::MeshRenderer>(shapes, true);
    for (engine::MeshRenderer* r : shapes)
        out += r->gameObject().name + ",";
    // The mover is used without a null check, so the caller has to make sure that the figure has
    // one, as the test does with its ASSERT before calling.
    out += std::to_string(root.GetComponent<engine::CharacterMover>()->height);
    return out;
}

TEST_F(EnemyTemplatesTest, EveryKindIsAFightReadyFigureOfItsOwnLook) {
    std::vector<engine::SceneObject*> figures;
    LoadScene([&](engine::Scene& scene) {
        engine::Transform* line = &scene.CreateObject("Line").transform();
        for (int k = 0; k < static_cast<int>(game::EnemyKind::Count); ++k)
            figures.push_back(
                &engine::Instantiate(game::EnemyTemplate(static_cast<game::EnemyKind>(k), {}),
                                     {2.0f * k, 0, 0}, {1, 0, 0, 0}, line));
        // The dummy goes in last: the isDummy check below tells it apart as figures.back().
        figures.push_back(
            &engine::Instantiate(game::DummyTemplate(), {-3, 0, 0}, {1, 0, 0, 0}, line));
    });
    std::set<std::string> looks;
    for (engine::SceneObject* f : figures) {
        SCOPED_TRACE(f->name);
        auto* enemy = f->GetComponent<game::EnemyScript>();
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(f->tag, "Enemy");
        EXPECT_EQ(f->layer, game::layers::kEnemy);
        ASSERT_NE(f->GetComponent<engine::CharacterMover>(), nullptr);
        auto* animator = f->GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        ASSERT_NE(animator->controller(), nullptr);
        // One matching event in any clip is enough, since the results are joined with or.
        bool strikeRaisesHit = false;
        for (const auto& clip : animator->controller()->clips)
            for (const auto& e : clip->events)
                strikeRaisesHit |= e.functionName == "HitEvent";
        EXPECT_TRUE(strikeRaisesHit);
        ASSERT_NE(enemy->counterParticle, nullptr);
        EXPECT_FALSE(enemy->counterParticle->isPlaying());
        ASSERT_NE(enemy->rb, nullptr);
        EXPECT_TRUE(enemy->rb->isKinematic());
        auto* ragdoll = f->GetComponent<engine::Ragdoll>();
        ASSERT_NE(ragdoll, nullptr);
        EXPECT_EQ(ragdoll->parts().size(), engine::Ragdoll::kBoneNames.size());
        // A freshly made figure keeps its ragdoll dormant: the bodies are kinematic and outside
        // the physics world, so they cannot collide with the living figure.
        for (const auto& part : ragdoll->parts()) {
            EXPECT_TRUE(part.body->isKinematic());
            EXPECT_FALSE(part.body->isInWorld());
        }
        EXPECT_NE(f->GetComponent<engine::SkinnedMeshRenderer>(), nullptr);
        EXPECT_EQ(enemy->isDummy, f == figures.back());
        // Equal signatures collapse into one entry, so two figures that look the same leave the
        // set smaller than the list.
        looks.insert(Signature(*f));
    }
    // Bare fists and the heavy both wear gloves, but the heavy stands taller.
    EXPECT_EQ(looks.size(), figures.size());
}

}  // namespace
