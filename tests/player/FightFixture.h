#pragma once
// The real game scene at a saved level, with helpers to start the fight, place enemies and
// press the HUD's controls through the pointer queue exactly as a player taps them.
#include "common/SceneFixture.h"
#include "common/ScriptedAds.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/foundation/SaveSystem.h"
#include "game/player/CombatScript.h"
#include "game/player/MovementInput.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/HudContent.h"
#include "game/scenes/MenuContent.h"

#include <functional>
#include <string>

namespace testing_support {

class FightFixture : public SceneFixture {
protected:
    /// Ads happen only when a test says so (no privacy dialog, no app-open ad).
    ScriptedAds* ads = nullptr;
    void SetUp() override {
        SceneFixture::SetUp();
        ads = &ScriptedAds::Install();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        engine::ads::InstallSdk(nullptr);
    }

    game::EnemyManager* director = nullptr;
    game::CombatScript* combat = nullptr;
    game::HitManager* hits = nullptr;
    game::PlayerHealth* health = nullptr;
    engine::Scene* scene = nullptr;

    /// Builds the game scene at `level`; `extra` adds objects to it.
    void Open(int level = 1, std::function<void(engine::Scene&)> extra = {}) {
        game::SaveSystem::Save("Level", level);
        scene = &LoadScene([extra](engine::Scene& s) {
            game::BuildGameScene(s);
            if (extra)
                extra(s);
        });
        Frames(1);
        director = game::EnemyManager::Instance;
        combat = game::CombatScript::Instance;
        hits = game::HitManager::Instance;
        health = game::PlayerHealth::Instance;
        ASSERT_NE(director, nullptr);
        ASSERT_NE(combat, nullptr);
    }
    /// Presses play once the black screen has lifted: the ring spawns, the attack loop
    /// starts, health is set and the menu gives way to the HUD.
    void StartFight() {
        Seconds(1.2f);
        Press(game::menu::kPlayButton);
        Seconds(0.4f);
        ASSERT_FALSE(director->allEnemies.empty());
    }
    game::EnemyScript* Enemy(int i) const {
        return director->allEnemies.at(static_cast<size_t>(i)).enemyScript;
    }
    /// Kills every enemy but the listed ones, without the player's help.
    void KillAllBut(std::initializer_list<int> keep) {
        for (int i = 0; i < static_cast<int>(director->allEnemies.size()); ++i) {
            bool kept = false;
            for (int k : keep)
                kept = kept || k == i;
            if (!kept)
                Enemy(i)->Death();
        }
        Frames(1);
    }
    engine::SceneObject& Control(const char* name) const {
        engine::SceneObject* obj = scene->Find(name);
        EXPECT_NE(obj, nullptr) << name;
        return *obj;
    }
    /// Taps a HUD control and lets the frame that reads the tap run.
    void Press(const char* name) {
        engine::ui::Ui().Tap(engine::ui::RectOf(Control(name)).worldRect().center());
        Frames(1);
    }
};

}  // namespace testing_support
