/*
 * Builds a fight scene in code around a real EnemyManager, so tests can drive enemies without the
 * shipped scene. A test first sets the inputs (the roster, the arena count and rate, the ground),
 * then calls Build, which saves the level, creates and wires the objects and runs one frame. No
 * enemy exists until the test calls StartAI on the director, which spawns from the templates set
 * here. The object pointers are null before Build, and each further Build replaces them, so
 * nothing taken from an earlier scene may be kept.
 */
#pragma once
// A small arena: the level counter at a chosen level, the director with a roster and plain
// enemy templates (one EnemyScript each), and a few arenas.
#include "common/SceneFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/TweenAnimation.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/arena/LevelData.h"
#include "game/arena/LevelProgress.h"
#include "game/foundation/SaveSystem.h"
#include "game/player/CombatScript.h"
#include "game/player/EnemyDetection.h"
#include "game/player/MovementInput.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"

#include <string>

namespace testing_support {

class ArenaFixture : public SceneFixture {
protected:
    // The director holds this object's address, not a copy, so a test can change the strings up to
    // StartAI. Left alone it gives two Punch and one Club at level 1.
    game::LevelData roster;
    game::EnemyManager* director = nullptr;
    game::CombatScript* combat = nullptr;
    game::EnemyDetection* detection = nullptr;
    game::HitManager* hitManager = nullptr;
    game::PlayerHealth* health = nullptr;
    engine::ui::TweenAnimation* warning = nullptr;
    // Build reads this and the next two fields while it makes the scene, so a change made
    // afterwards has no effect until the next Build.
    int arenaCount = 4;
    int arenaChangeRate = 1;
    bool withGround = true;

    // The spawned object carries this name, which is how a test tells the kinds apart; in all else
    // the kinds are alike.
    static engine::Prefab Enemy(const std::string& name) {
        return {name, [](engine::SceneObject& root) { BuildEnemy(root, false); }};
    }

    /// An enemy as the templates make it, without looks: mover, main body, behaviour.
    static void BuildEnemy(engine::SceneObject& root, bool dummy) {
        root.tag = "Enemy";
        auto* mover = root.AddComponent<engine::CharacterMover>();
        mover->center = {0.0f, 1.0f, 0.0f};
        engine::SceneObject& hips = root.CreateChild("Hips");
        hips.transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        auto* collider = hips.AddComponent<engine::SphereCollider>();
        // The body starts switched off, with no collider and kinematic, so the mover alone carries
        // the enemy. The launch of the last enemy is what frees the body.
        collider->SetEnabled(false);
        auto* rb = hips.AddComponent<engine::RigidBody>();
        rb->SetKinematic(true);
        // The launch test counts on this mass: 45000 N over a 0.02 s step on 20 kg adds 45 units a
        // second.
        rb->SetMass(20.0f);
        root.AddComponent<engine::Animator>();
        auto* cue = root.CreateChild("CounterCue").AddComponent<engine::ParticleSystem>();
        auto* enemy = root.AddComponent<game::EnemyScript>();
        enemy->rb = rb;
        enemy->counterParticle = cue;
        enemy->isDummy = dummy;
    }

    /// Builds the arena at `level` and starts its scene (Start has run).
    void Build(int level) {
        // Saved before the scene loads, because the level counter and the director take the level
        // from the save.
        game::SaveSystem::Save("Level", level);
        LoadScene([this](engine::Scene& scene) {
            auto* progress = scene.CreateObject("Level").AddComponent<game::LevelProgress>();
            progress->CurrentText =
                scene.CreateObject("Current").AddComponent<engine::ui::TextLabel>();
            progress->NextText = scene.CreateObject("Next").AddComponent<engine::ui::TextLabel>();
            progress->progressor = scene.CreateObject("Bar").AddComponent<engine::ui::Progressor>();
            // The ground the enemies stand on (an enemy off the ground falls).
            if (withGround) {
                engine::SceneObject& ground = scene.CreateObject("Ground");
                // The box is 1 high and centred at -0.5, which puts its top face at height 0,
                // where the enemies spawn.
                ground.transform().SetLocalPosition({0.0f, -0.5f, 0.0f});
                ground.AddComponent<engine::BoxCollider>()->size = {60.0f, 1.0f, 60.0f};
            }
            // A bare player at the origin: what the enemies listen to and walk at.
            engine::SceneObject& player = scene.CreateObject("Player");
            player.AddComponent<game::MovementInput>();
            combat = player.AddComponent<game::CombatScript>();
            health = scene.CreateObject("PlayerHealth").AddComponent<game::PlayerHealth>();
            detection = player.CreateChild("Detector").AddComponent<game::EnemyDetection>();
            hitManager = scene.CreateObject("HitManager").AddComponent<game::HitManager>();
            hitManager->LastHitMeter =
                scene.CreateObject("LastHitMeter").AddComponent<engine::ui::Image>();
            engine::SceneObject& root = scene.CreateObject("Director");
            director = root.AddComponent<game::EnemyManager>();
            director->levelData = &roster;
            engine::SceneObject& group = scene.CreateObject("TargetGroup");
            director->targetGroup = group.AddComponent<engine::CameraTargetGroup>();
            // The player is a member from the start, so that the final-blow test can see it leave
            // the group.
            director->targetGroup->AddMember(&player.transform(), 1.0f, 0.0f);
            director->Floors = &scene.CreateObject("Floors").transform();
            director->ArenaChangeRate = arenaChangeRate;
            warning = scene.CreateObject("Warning").AddComponent<engine::ui::TweenAnimation>();
            warning->autoPlay = false;
            director->WarningImage = warning;
            const char* kinds[] = {"Punch",  "Club",  "Boss",  "Axe",
                                   "Hammer", "Spear", "Staff", "Sword"};
            // Slot i takes the name kinds[i], so the two lists must keep the same order.
            engine::Prefab* slots[] = {&director->EnemyPunch,  &director->EnemyClub,
                                       &director->EnemyBoss,   &director->EnemyAxe,
                                       &director->EnemyHammer, &director->EnemySpear,
                                       &director->EnemyStaff,  &director->EnemySword};
            for (int i = 0; i < 8; ++i)
                *slots[i] = Enemy(kinds[i]);
            for (int i = 0; i < arenaCount; ++i)
                director->allArenas.push_back(&scene.CreateObject("Arena" + std::to_string(i)));
        });
        Frames(1);
    }

    // The index is the spawn order and stays valid after a death, since a dead enemy keeps its
    // slot. An index out of range throws instead of reading past the end.
    game::EnemyScript* Slot(int i) const {
        return director->allEnemies.at(static_cast<size_t>(i)).enemyScript;
    }
    // Gives -1 when no arena is active. A second active one fails the test but does not stop it,
    // and the higher index is returned.
    int ShownArena() const {
        int shown = -1;
        for (size_t i = 0; i < director->allArenas.size(); ++i)
            if (director->allArenas[i]->activeSelf()) {
                EXPECT_EQ(shown, -1) << "two arenas shown";
                shown = static_cast<int>(i);
            }
        return shown;
    }
};

}  // namespace testing_support
