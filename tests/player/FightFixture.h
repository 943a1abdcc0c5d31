#pragma once
// The real game scene at a saved level, with helpers to start the fight, place enemies and
// press the HUD's controls through the pointer queue exactly as a player taps them.
#include "common/BuiltInConfig.h"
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

#include <glm/geometric.hpp>

#include <functional>
#include <string>

namespace testing_support {

class FightFixture : public SceneFixture {
    BuiltInConfig builtIn;  // the fight's rules, not the shipped campaign's tuning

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
    /// Holds the on-screen stick deflected by `stick` (unit length = full) with a finger of
    /// its own, as a player's thumb does while the other hand taps the buttons.
    void HoldStick(glm::vec2 stick) {
        const engine::ui::Rect rect = engine::ui::RectOf(Control(game::hud::kStick)).worldRect();
        const glm::vec2 at = rect.center() + stick * (rect.size().x * 0.5f);
        if (stickHeld_)
            engine::ui::Ui().Drag(at, kStickFinger);
        else
            engine::ui::Ui().Press(at, kStickFinger);
        stickHeld_ = true;
        Frames(1);
    }
    void ReleaseStick() {
        if (!stickHeld_)
            return;
        engine::ui::Ui().Release(
            engine::ui::RectOf(Control(game::hud::kStick)).worldRect().center(), kStickFinger);
        stickHeld_ = false;
        Frames(1);
    }
    /// The stick deflection that points the player at `e` from where the camera looks.
    glm::vec2 StickTowards(const game::EnemyScript* e) const {
        glm::vec3 forward;
        glm::vec3 right;
        game::FlatCameraAxes(combat->movementInput->CameraTransform(), forward, right);
        glm::vec3 to = e->transform().position() - combat->transform().position();
        to.y = 0.0f;
        to = glm::normalize(to);
        return glm::normalize(glm::vec2{glm::dot(to, right), glm::dot(to, forward)});
    }

private:
    static constexpr int kStickFinger = 1;
    bool stickHeld_ = false;
};

}  // namespace testing_support
