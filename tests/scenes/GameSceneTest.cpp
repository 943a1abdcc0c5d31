/*
 * Builds the whole game scene for a chosen level and plays it frame by frame, checking that
 * arenas, enemies, camera, HUD, effects and reminders agree with each other. The level is written
 * to the save before the scene is built, because the build depends on it. Fight tests then start
 * the enemy director, which fills its enemy list, and the player's health, and only after that do
 * they touch enemies. Blows are mostly injected by raising the combat script's hit event directly,
 * with the enemy's health set first to decide whether it dies. Tests that need their own tuning
 * install a config before opening the scene.
 */
#include "game/scenes/GameScene.h"

#include "common/BuiltInConfig.h"
#include "common/SceneFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraTargetGroup.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Icons.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIView.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/EnemyHealthUI.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/EnemyScript.h"
#include "game/arena/LevelProgress.h"
#include "game/foundation/SaveSystem.h"
#include "game/player/CombatScript.h"
#include "game/player/EnemyDetection.h"
#include "game/player/MovementInput.h"
#include "game/player/ParticleSystemScript.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/scenes/ArenaContent.h"
#include "game/scenes/FightCues.h"
#include "game/scenes/GameConfig.h"
#include "game/scenes/HudContent.h"
#include "game/shell/MainMenu.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Fixture around a freshly built game scene. A test calls Open first; until then director is null.
class GameSceneTest : public testing_support::SceneFixture {
protected:
    // Reassigned by each Open, since each one loads the scene afresh. Enemies and UI parts fetched
    // before another Open belong to the earlier scene, so fetch them again afterwards.
    game::EnemyManager* director = nullptr;
    testing_support::BuiltInConfig builtIn;
    // Returns by value, so a test keeps its own copy of the tuning and can then install a
    // different config as the current one.
    static game::GameConfig Shipped() { return testing_support::BuiltInConfig::Shipped(); }
    // The order matters: save the level, build the scene, run a frame, then read the director.
    // Saving after the load would leave the scene built for the previous level.
    void Open(int level) {
        game::SaveSystem::Save("Level", level);
        LoadScene([](engine::Scene& s) { game::BuildGameScene(s); });
        Frames(1);
        director = game::EnemyManager::Instance;
        ASSERT_NE(director, nullptr);
    }
    // Returns the index of the one active arena, -1 when none is active and -2 when several are.
    // With arenas 1 and 3 active, shown goes -1, 1, -2, and further active arenas leave it at -2,
    // so a doubled arena can't pass for a valid index.
    int ShownArena() const {
        int shown = -1;
        for (size_t i = 0; i < director->allArenas.size(); ++i)
            if (director->allArenas[i]->activeSelf())
                shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
};

TEST_F(GameSceneTest, ArenaVariantFollowsTheSavedLevel) {
    // Pairs of saved level and expected arena index. Levels 1 to 3 use the index equal to the
    // level, and later ones stay on index 3; 4 and 12 check that cap. Index 0 is expected for none
    // of these levels.
    for (auto [level, arena] : {std::pair{1, 1}, {2, 2}, {3, 3}, {4, 3}, {12, 3}}) {
        SCOPED_TRACE(level);
        Open(level);
        EXPECT_EQ(director->allArenas.size(), 4u);
        EXPECT_EQ(ShownArena(), arena);
        EXPECT_EQ(game::LevelProgress::Instance->CurrentLevel, level);
    }
}

TEST_F(GameSceneTest, NoArenaBoxTopsOutLevelWithTheGround) {
    // Two faces at one height fight for depth: the picture flickers between them.
    Open(1);
    int checked = 0;
    // Level 1 shows just one of the four arenas, but the loop covers the hidden ones as well, so a
    // single Open is enough.
    for (engine::SceneObject* arena : director->allArenas) {
        std::vector<engine::MeshRenderer*> shapes;
        arena->GetComponentsInChildren(shapes, true);
        // Only boxes are measured, and the ground itself is skipped because its top is the level
        // the others must avoid.
        for (engine::MeshRenderer* r : shapes) {
            if (r->mesh.primitive != engine::MeshPrimitive::Box || r->gameObject().name == "Ground")
                continue;
            SCOPED_TRACE(arena->name + "/" + r->gameObject().name);
            // The top is the centre height plus half the box height. A box 2 high centred at y =
            // -1 tops out at 0 and fails; centred at 0 it tops out at 1 and passes. Tops below the
            // ground are fine too, as long as they are more than 0.05 away from it.
            const float top = r->transform().position().y + 0.5f * r->mesh.size.y;
            EXPECT_GT(std::abs(top), 0.05f);
            ++checked;
        }
    }
    // Without this the test would pass with nothing measured, for instance if no box were found.
    EXPECT_GT(checked, 0);
    // Index 2 is the arena of level 2. Its sea has to lie below ground height.
    engine::Transform* sea = director->allArenas[2]->transform().Find("Sea");
    ASSERT_NE(sea, nullptr);
    EXPECT_LT(sea->position().y, 0.0f);
}

TEST_F(GameSceneTest, RemindersAreScheduledAtStartAndCancelledOnResume) {
    Open(1);
    EXPECT_EQ(engine::LocalNotifications::Get().Pending().size(), 7u);
    // Pausing must neither drop the seven reminders nor add a second set; the count changes only
    // on resume, when all of them go.
    engine::Engine::Get().SetApplicationPaused(true);
    EXPECT_EQ(engine::LocalNotifications::Get().Pending().size(), 7u);
    engine::Engine::Get().SetApplicationPaused(false);
    EXPECT_TRUE(engine::LocalNotifications::Get().Pending().empty());
}

TEST_F(GameSceneTest, ABlowFlashesTheEnemyAndBurstsInTheUiLayerToo) {
    Open(1);
    director->StartAI();
    game::PlayerHealth::Instance->PlayerHealthOnStart();
    Frames(2);
    game::CombatScript* combat = game::CombatScript::Instance;
    game::EnemyScript* enemy = director->allEnemies[0].enemyScript;
    auto* body = enemy->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    // The target is locked by hand, so the blow doesn't depend on stick input or enemy detection.
    combat->lockedTarget = enemy;
    combat->HitEvent();
    game::ParticleSystemScript* burst = combat->punchParticle;
    ASSERT_TRUE(burst->CanvasParticle && burst->MainCamera);
    EXPECT_EQ(burst->CanvasParticle->renderSpace, engine::ParticleRenderSpace::UI);
    EXPECT_TRUE(burst->CanvasParticle->isPlaying());
    // Pinned to the screen spot of the world burst.
    const glm::vec3 v = burst->MainCamera->WorldToViewportPoint(burst->transform().position());
    EXPECT_NEAR(burst->RectCanvasParticle->anchorMin.x, v.x, 1e-4f);
    EXPECT_NEAR(burst->RectCanvasParticle->anchorMin.y, v.y, 1e-4f);
    Frames(3);
    EXPECT_GT(body->materials()[0]->GetColor(engine::Material::kTint).r, 1.05f);  // flashing
    // The flash has to end by itself and bring the tint back to its resting 1.0.
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(body->materials()[0]->GetColor(engine::Material::kTint).r, 1.0f);
}

TEST_F(GameSceneTest, TheComboCountsABlowAfterTheEnemiesTookIt) {
    // The enemies subscribe to the blow when they spawn, after the HUD was wired: the
    // critical decision still comes before they take it and the combo count after, so a
    // critical blow counts double from its very first hit.
    Open(1);
    director->StartAI();
    game::PlayerHealth::Instance->PlayerHealthOnStart();
    Frames(2);
    game::HitManager* hits = game::HitManager::Instance;
    game::CombatScript* combat = game::CombatScript::Instance;
    ASSERT_TRUE(hits && combat);
    game::EnemyScript* e = director->allEnemies[0].enemyScript;
    // Set by hand so the result doesn't hinge on the health the level would give this enemy.
    e->health = 100.0f;
    hits->CriticalTime = true;
    // The listeners run before Invoke returns, so the results can be read without running a frame.
    // A counter of 1 here would mean that the combo was counted before the critical decision was
    // made.
    combat->OnHit.Invoke(e);
    EXPECT_TRUE(hits->CriticalDamage);
    EXPECT_EQ(hits->ComboCounter, 2);
}

TEST_F(GameSceneTest, EnemyHealthBarStaysOverTheFoughtEnemyAndHidesAfterTheKill) {
    Open(1);
    director->StartAI();
    game::PlayerHealth::Instance->PlayerHealthOnStart();
    Frames(2);
    game::EnemyHealthUI* ui = game::EnemyHealthUI::Instance;
    ASSERT_NE(ui, nullptr);
    // Looks up a child of the bar by name. The result of Find is dereferenced at once, so both
    // children must exist under exactly these names.
    auto part = [&](const char* name) {
        return ui->transform().Find(name)->gameObject().GetComponent<engine::MeshRenderer>();
    };
    engine::MeshRenderer* frame = part("Frame");
    engine::MeshRenderer* fill = part("Fill");
    // True if either piece is visible, so expecting false demands that both are hidden. The check
    // for a visible bar below asks for both pieces instead.
    auto shown = [&] { return frame->visible || fill->visible; };
    EXPECT_FALSE(shown()) << "no enemy fought yet";

    game::CombatScript* combat = game::CombatScript::Instance;
    game::EnemyScript* first = director->allEnemies[0].enemyScript;
    game::EnemyScript* second = director->allEnemies[1].enemyScript;
    // The bar counts as over an enemy when it sits at that enemy's position plus the bar's own
    // offset, within a thousandth of a unit.
    auto over = [&](game::EnemyScript* e) {
        const glm::vec3 d =
            ui->transform().position() - (e->transform().position() + ui->PosOffset);
        return glm::length(d) < 1e-3f;
    };
    // Moving in on an enemy is what gives it the bar; no blow has landed yet.
    combat->MoveTorwardsTarget(first, 0.2f);
    Frames(1);
    EXPECT_TRUE(frame->visible && fill->visible);
    EXPECT_TRUE(over(first));
    // Knocked back by a blow, it carries the bar along.
    combat->OnHit.Invoke(first);
    // The enemy must survive this blow, because a death would hide the bar instead of letting it
    // follow.
    ASSERT_GT(first->health, 0.0f);
    const glm::vec3 struck = first->transform().position();
    Seconds(0.5f);
    // Proves that the enemy really moved; otherwise the next check would hold even for a bar that
    // never follows.
    EXPECT_GT(glm::length(first->transform().position() - struck), 0.1f);
    EXPECT_TRUE(over(first));

    // The next enemy fought takes it; its death hides it.
    combat->MoveTorwardsTarget(second, 0.2f);
    Frames(1);
    EXPECT_TRUE(over(second));
    // Little enough health that one blow kills.
    second->health = 0.01f;
    combat->OnHit.Invoke(second);
    Frames(1);
    EXPECT_FALSE(shown()) << "lingers after the kill";
    // Waits on to catch a bar that comes back late, for instance while the body is still falling.
    Seconds(1.0f);
    EXPECT_FALSE(shown());
}

TEST_F(GameSceneTest, FloorColumnStaysOutOfTheFightAndShowsItsMultipliersAfterTheWin) {
    Open(1);
    director->StartAI();
    game::PlayerHealth::Instance->PlayerHealthOnStart();
    Frames(2);
    engine::SceneObject& column = director->Floors->gameObject();
    EXPECT_FALSE(column.activeInHierarchy());
    auto* pins = column.GetComponent<game::WorldLabelPins>();
    ASSERT_NE(pins, nullptr);
    // Twenty labels, and the two samples fit 1 + 0.2 × index: index 1 gives 1.20 and index 19
    // gives 4.80.
    ASSERT_EQ(pins->pins().size(), 20u);
    EXPECT_EQ(pins->pins()[1].world->text, "X1.20");
    EXPECT_EQ(pins->pins()[19].world->text, "X4.80");
    // Collects the texts of the screen labels now active. On the way it checks that each one
    // repeats its world label and is anchored on the screen, give or take a tenth of the width at
    // either side.
    auto shownTexts = [&] {
        std::vector<std::string> shown;
        for (const game::WorldLabelPins::Pin& pin : pins->pins())
            if (pin.screen->isActiveAndEnabled()) {
                EXPECT_EQ(pin.screen->text, pin.world->text);
                EXPECT_GE(pin.rect->anchorMin.x, -0.1f);
                EXPECT_LE(pin.rect->anchorMin.x, 1.1f);
                shown.push_back(pin.screen->text);
            }
        return shown;
    };
    Seconds(1.0f);
    EXPECT_TRUE(shownTexts().empty());

    game::CombatScript* combat = game::CombatScript::Instance;
    for (int i = 0; i < 3; ++i) {
        game::EnemyScript* e = director->allEnemies[i].enemyScript;
        e->health = 0.5f;
        // Only the third blow is marked as the last one. The flag is set before Invoke, because
        // the listeners run inside that call.
        combat->LastHit = i == 2;
        combat->OnHit.Invoke(e);
    }
    EXPECT_TRUE(column.activeInHierarchy());
    Seconds(2.0f);
    const std::vector<std::string> shown = shownTexts();
    EXPECT_FALSE(shown.empty());
    // A label that is active but blank would still be collected, so empty strings are ruled out
    // separately.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), ""), 0);
}

// Where in the UI's draw order the labels of `pins` are drawn (empty: none is drawn).
std::vector<size_t> DrawnAt(const game::WorldLabelPins& pins) {
    std::vector<size_t> at;
    const std::vector<engine::ui::DrawItem>& items = engine::ui::Ui().BuildDrawList();
    // Draw items form the outer loop, so the indices come out in ascending order and back() is the
    // label drawn last, on top of the others. Items with alpha of 0.002 or less count as not
    // drawn.
    for (size_t i = 0; i < items.size(); ++i)
        for (const game::WorldLabelPins::Pin& pin : pins.pins())
            if (items[i].text == pin.screen && items[i].color.a > 0.002f)
                at.push_back(i);
    return at;
}

TEST_F(GameSceneTest, PinnedLabelsDrawUnderTheControlsAndHideWhileAPanelCoversTheFight) {
    // Gives the first view with this category and name, or null when there is none, so a missing
    // cover fails an assertion in the loop below rather than crashing here.
    auto view = [](const char* category, const char* name) -> engine::ui::UIView* {
        std::vector<engine::ui::UIView*> v = engine::ui::UIView::GetViews(category, name);
        return v.empty() ? nullptr : v.front();
    };
    Open(1);
    Seconds(1.5f);  // the black screen lifts
    auto* menu = engine::Engine::Get().FindObjectOfType<game::MainMenu>();
    ASSERT_NE(menu, nullptr);
    menu->Play(view("Menu", "Game"));  // what PLAY does
    Frames(2);
    auto* numbers = engine::Engine::Get().FindObjectOfType<game::DamageNumbers>();
    ASSERT_NE(numbers, nullptr);
    const auto& numberPins = *numbers->gameObject().GetComponent<game::WorldLabelPins>();
    game::CombatScript* combat = game::CombatScript::Instance;
    game::EnemyScript* target = director->allEnemies[0].enemyScript;
    // Raised because this enemy takes six blows before the finishing round: one for the draw order
    // and one for each of the five covers.
    target->health = target->totalHealth = 50.0f;
    // The extra frame gives the damage number time to appear before the draw list is inspected.
    auto blow = [&] {
        combat->OnHit.Invoke(target);
        Frames(1);
    };

    // The damage number goes under the fight's buttons.
    blow();
    const std::vector<size_t> number = DrawnAt(numberPins);
    ASSERT_FALSE(number.empty());
    const engine::SceneObject* attack =
        engine::Engine::Get().scenes().ActiveScene()->Find(game::hud::kAttackButton);
    ASSERT_NE(attack, nullptr);
    // Reads the list DrawnAt has just built. The indices in number refer to that list, so no frame
    // or rebuild may come between the two.
    const std::vector<engine::ui::DrawItem>& items = engine::ui::Ui().drawList();
    const auto button = std::find_if(items.begin(), items.end(), [&](const auto& item) {
        return item.image && &item.image->gameObject() == attack;
    });
    ASSERT_NE(button, items.end());
    // A lower index is drawn earlier and so lies underneath. Comparing the last label covers all
    // of them.
    EXPECT_LT(number.back(), static_cast<size_t>(button - items.begin()));

    // Each see-through panel over the fight hides the numbers while it is up.
    engine::SceneObject* offer =
        engine::Engine::Get().scenes().ActiveScene()->Find(game::hud::kSaveMePanel);
    ASSERT_NE(offer, nullptr);
    const std::pair<const char*, engine::ui::UIContainer*> covers[] = {
        {"pause", view("Menu", "Pause")},
        {"settings", view("Menu", "Settings")},
        {"results", view("Results", "LevelComplete")},
        {"rating", view("Results", "RateUs")},
        {"revive offer", offer->GetComponent<engine::ui::UIContainer>()}};
    for (auto [what, cover] : covers) {
        SCOPED_TRACE(what);
        ASSERT_NE(cover, nullptr);
        // Each round strikes again, since the previous number may have faded by now. Seeing the
        // number before the cover, not during it, and again afterwards shows that the cover hid it
        // and not the passage of time.
        blow();
        EXPECT_FALSE(DrawnAt(numberPins).empty());
        cover->Show(true);
        Frames(1);
        EXPECT_TRUE(DrawnAt(numberPins).empty());
        cover->Hide(true);
        Frames(1);
        EXPECT_FALSE(DrawnAt(numberPins).empty());
    }

    // The won level: the multipliers show while the body flies up the column, and not once
    // the results are up, however long they stay.
    const auto& floorPins = *director->Floors->gameObject().GetComponent<game::WorldLabelPins>();
    for (int i = 0; i < 3; ++i) {
        game::EnemyScript* e = director->allEnemies[i].enemyScript;
        e->health = 0.5f;
        combat->LastHit = i == 2;
        combat->OnHit.Invoke(e);
    }
    engine::ui::UIContainer* results = view("Results", "LevelComplete");
    int shownBefore = 0;
    int resultsFrames = 0;
    for (int frame = 0; frame < 900; ++frame) {
        Frames(1);
        // Results that are still fading count as up, so no label may show through during the fade
        // either.
        const bool up = results->visible() || results->alpha() > 0.0f;
        const size_t drawn = DrawnAt(floorPins).size() + DrawnAt(numberPins).size();
        if (up) {
            ++resultsFrames;
            EXPECT_EQ(drawn, 0u) << "frame " << frame;
        } else if (resultsFrames == 0 && drawn > 0) {
            // Counts only frames before the results first appear, so labels showing up later can't
            // satisfy the check after the loop.
            ++shownBefore;
        }
    }
    EXPECT_GT(shownBefore, 0);
    // The results must have stayed up for more than 60 frames, or the per-frame check above would
    // have proved little.
    EXPECT_GT(resultsFrames, 60);
}

TEST_F(GameSceneTest, AnAttackFlashesTheWarningBadgeWithItsSign) {
    Open(2);
    director->StartAI();
    game::PlayerHealth::Instance->PlayerHealthOnStart();
    engine::SceneObject* warning =
        engine::Engine::Get().scenes().ActiveScene()->Find("WarningImage");
    ASSERT_NE(warning, nullptr);
    // Pointers into the UI's draw list. They hold only until the list is built again, so a Drawn
    // must not be used after a later call to drawn().
    struct Drawn {
        const engine::ui::DrawItem* badge = nullptr;
        const engine::ui::DrawItem* sign = nullptr;
    };
    auto drawn = [&] {
        Drawn d;
        for (const engine::ui::DrawItem& item : engine::ui::Ui().BuildDrawList()) {
            // Nearly transparent items count as gone, which is how the end of the fade is
            // recognised below.
            if (item.color.a <= 0.002f)
                continue;
            if (item.image && &item.image->gameObject() == warning)
                d.badge = &item;
            else if (item.text && item.text->gameObject().parentObject() == warning)
                d.sign = &item;
        }
        return d;
    };
    EXPECT_EQ(drawn().badge, nullptr);
    EXPECT_EQ(drawn().sign, nullptr);
    // The first enemy to start its attack flashes it.
    int frames = 0;
    // Waits for an enemy to attack in its own time. The bound turns a fight without attacks into a
    // failure instead of an endless loop.
    while (!drawn().badge && frames < 900) {
        Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 900) << "no attack started";
    const Drawn d = drawn();
    ASSERT_NE(d.sign, nullptr);
    EXPECT_EQ(d.badge->image->sprite, "rounded");
    EXPECT_TRUE(d.badge->image->shadow);
    EXPECT_EQ(d.sign->text->font, engine::ui::icons::kFont);
    EXPECT_EQ(d.sign->text->text, engine::ui::icons::kWarning);
    EXPECT_FLOAT_EQ(d.sign->color.a, d.badge->color.a);  // the sign fades with its badge
    EXPECT_GT(d.sign - d.badge, 0);                      // drawn over it
    EXPECT_TRUE(d.badge->rect.Contains(d.sign->rect.center()));
    // It fades out, the sign with the badge at every frame.
    bool gone = false;
    for (int i = 0; i < 180 && !gone; ++i) {
        Frames(1);
        const Drawn now = drawn();
        // Both pieces must vanish in the same frame. If only one is missing, gone stays false and
        // the else branch below reports it.
        gone = !now.badge && !now.sign;
        if (now.badge && now.sign)
            EXPECT_FLOAT_EQ(now.sign->color.a, now.badge->color.a);
        else
            EXPECT_TRUE(gone) << "one drawn without the other";
    }
    EXPECT_TRUE(gone);
}

TEST_F(GameSceneTest, LevelOneIsFoughtAndWonOnce) {
    Open(1);
    int won = 0;
    // Counts the wins instead of setting a flag, so a win raised twice shows up as 2.
    director->OnLevelWon.AddListener([&] { ++won; });
    director->StartAI();
    game::PlayerHealth::Instance->PlayerHealthOnStart();
    ASSERT_EQ(director->allEnemies.size(), 3u);
    const char* names[] = {"EnemyPunch", "EnemyPunch", "EnemyClub"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(director->allEnemies[i].enemyScript->gameObject().name, names[i]);

    // The stick towards the enemy on the +x side (the fight camera looks along +z) selects it.
    Frames(2);
    auto* detection = engine::Engine::Get().FindObjectOfType<game::EnemyDetection>();
    ASSERT_NE(detection, nullptr);
    detection->movementInput->moveAxis = {1.0f, 0.0f};
    Frames(1);
    EXPECT_EQ(detection->currentTarget, director->allEnemies[0].enemyScript);
    // Releases the stick so the player stands still for the next phase.
    detection->movementInput->moveAxis = {0.0f, 0.0f};

    // The enemies take their turns against a player who stands still: the strike clip's
    // impact reaches the player.
    const float full = game::PlayerHealth::Instance->HitPoints;
    bool turnSeen = false;
    // Stops at the first change in hit points, or after 720 frames at the latest.
    for (int f = 0; f < 60 * 12 && game::PlayerHealth::Instance->HitPoints == full; ++f) {
        Frames(1);
        // Accumulated over the frames, because the preparation may already be over when the damage
        // lands.
        turnSeen |= director->AnEnemyIsPreparingAttack();
    }
    EXPECT_TRUE(turnSeen);
    EXPECT_LT(game::PlayerHealth::Instance->HitPoints, full);
    EXPECT_EQ(won, 0);

    game::CombatScript* combat = game::CombatScript::Instance;
    ASSERT_NE(combat, nullptr);
    // FindMember gives an index, or -1 for a transform outside the group. During the fight the
    // camera group includes the player.
    EXPECT_GE(director->targetGroup->FindMember(&combat->transform()), 0);
    for (int i = 0; i < 3; ++i) {
        game::EnemyScript* e = director->allEnemies[i].enemyScript;
        e->health = 0.5f;
        combat->LastHit = i == 2;
        combat->OnHit.Invoke(e);
        // Checked straight after Invoke: a killed enemy is disabled within the call, not some
        // frames later.
        EXPECT_FALSE(e->enabled());
    }
    EXPECT_EQ(won, 1);
    EXPECT_FLOAT_EQ(game::LevelProgress::Instance->progressor->targetValue(), 3.0f);
    game::EnemyScript* last = director->allEnemies[2].enemyScript;
    // The last blow swaps the camera's subject: the player leaves the target group and the body of
    // the last enemy is in it.
    EXPECT_EQ(director->targetGroup->FindMember(&combat->transform()), -1);
    EXPECT_GE(director->targetGroup->FindMember(&last->rb->transform()), 0);
    const glm::vec3 body = last->rb->transform().position();
    // The column is moved to the body horizontally; its height isn't compared.
    EXPECT_NEAR(director->Floors->position().x, body.x, 1e-4f);
    EXPECT_NEAR(director->Floors->position().z, body.z, 1e-4f);
    Seconds(1.2f);
    EXPECT_GT(last->rb->velocity().y, 5.0f);  // launched up the column
    // Long enough for the finish to play out. The last-hit flag must be cleared by then, and the
    // win must not have been raised again.
    Seconds(4.0f);
    EXPECT_FALSE(combat->LastHit);
    EXPECT_EQ(won, 1);
}

TEST_F(GameSceneTest, EachKindFightsWithItsOwnEditorData) {
    // Distinct values per kind, so a kind given another's data shows.
    game::GameConfig config;
    config.NPC_Spawn = "8";
    // One digit per spawned enemy, counted from 1: digit 1 takes entry 0 of EnemyKinds and digit 8
    // takes entry 7.
    config.NPC_Type = "12345678";
    for (int k = 0; k < game::kEnemyKindCount; ++k) {
        const float f = static_cast<float>(k);
        config.EnemyKinds[static_cast<size_t>(k)] = {.healthFactor = 1.0f + f,
                                                     .damageFactor = 1.0f + 0.5f * f,
                                                     .windUpTime = 0.1f * f,
                                                     .strikeReach = 1.5f + 0.25f * f,
                                                     .chargeSpeed = 3.0f + f};
    }
    // Installed before Open, so that the scene and its enemies are built from these values.
    game::GameConfig::SetCurrent(config);
    // Expected values at levels 1 and 10. EnemyAxe is entry 3, with health factor 4 and damage
    // factor 2.5: health is 3 × 4 × 1 = 12 and then 120, damage is 1.2 × 2.5 = 3 and then 3 × 2.5
    // = 7.5. Reach and wind-up have one column each because they don't grow with the level.
    struct Row {
        const char* name;
        float health1, damage1, health10, damage10, reach, windUp;
    };
    // health = 3 × factor × level; damage = (1 + 0.2 × level) × factor.
    const Row table[] = {
        {"EnemyPunch", 3, 1.2f, 30, 3, 1.5f, 0},
        {"EnemyClub", 6, 1.8f, 60, 4.5f, 1.75f, 0.1f},
        {"EnemyBoss", 9, 2.4f, 90, 6, 2, 0.2f},
        {"EnemyAxe", 12, 3, 120, 7.5f, 2.25f, 0.3f},
        {"EnemyHammer", 15, 3.6f, 150, 9, 2.5f, 0.4f},
        {"EnemySpear", 18, 4.2f, 180, 10.5f, 2.75f, 0.5f},
        {"EnemyStaff", 21, 4.8f, 210, 12, 3, 0.6f},
        {"EnemySword", 24, 5.4f, 240, 13.5f, 3.25f, 0.7f},
    };
    for (int level : {1, 10}) {
        SCOPED_TRACE(level);
        Open(level);
        director->StartAI();
        Seconds(0.2f);  // the level scaling runs 0.1 s after the spawn
        ASSERT_EQ(director->allEnemies.size(), 8u);
        for (int k = 0; k < 8; ++k) {
            const Row& row = table[k];
            game::EnemyScript* e = director->allEnemies[static_cast<size_t>(k)].enemyScript;
            SCOPED_TRACE(row.name);
            EXPECT_EQ(e->gameObject().name, row.name);
            EXPECT_NEAR(e->totalHealth, level == 1 ? row.health1 : row.health10, 1e-4f);
            EXPECT_NEAR(e->damage, level == 1 ? row.damage1 : row.damage10, 1e-4f);
            EXPECT_FLOAT_EQ(e->strikeReach, row.reach);
            EXPECT_FLOAT_EQ(e->windUpTime, row.windUp);
            // Not in the table; it repeats the formula that filled the config, 3 + k, and is the
            // same at both levels.
            EXPECT_FLOAT_EQ(e->chargeSpeed, 3.0f + static_cast<float>(k));
        }
    }
}

TEST_F(GameSceneTest, AShippedSpearStrikesFromFartherThanAFist) {
    const game::GameConfig shipped = Shipped();
    const auto& kinds = shipped.EnemyKinds;
    const float fist = kinds[0].strikeReach;
    const float spear = kinds[5].strikeReach;
    for (const game::EnemyKindData& k : kinds)
        EXPECT_LE(k.strikeReach, spear);  // the longest reach of all
    game::GameConfig config;
    config.NPC_Spawn = "2";
    // Digit 1 puts the fist, entry 0, in slot 0; digit 6 puts the spear, entry 5, in slot 1. The
    // strike calls below use these slots.
    config.NPC_Type = "16";
    config.EnemyKinds = kinds;
    game::GameConfig::SetCurrent(config);
    // What one attack produced: the distance to the player where the charge ended, and how often
    // the player was hurt.
    struct Strike {
        float stoppedAt = 0.0f;
        int hurt = 0;
    };
    // Each charges alone at a player standing still, then strikes at a player who stands just
    // beyond the fist's reach.
    auto strike = [&](int slot) {
        Open(1);
        director->StartAI();
        // Stops the director's own routines so that it doesn't send other enemies in; only the
        // enemy chosen by slot attacks.
        director->StopAllRoutines();
        game::PlayerHealth::Instance->PlayerHealthOnStart();
        game::PlayerHealth::Instance->HitPoints = 100.0f;
        Seconds(0.2f);
        game::EnemyScript* e = director->allEnemies[static_cast<size_t>(slot)].enemyScript;
        game::CombatScript* player = game::CombatScript::Instance;
        Strike out;
        // Listens from before the attack starts, so a hit landed during the charge would count as
        // well. An expected 0 covers the whole run.
        player->OnDmage.AddListener([&out] { ++out.hurt; });
        e->SetAttack();
        // The wind-up is over once the move direction turns to exactly (0, 0, 1). Both waits are
        // capped at 120 frames.
        for (int f = 0; f < 120 && e->moveDirection != glm::vec3{0, 0, 1}; ++f)
            Frames(1);  // the wind-up
        for (int f = 0; f < 120 && e->isMoving; ++f)
            Frames(1);  // the charge
        out.stoppedAt = glm::distance(e->transform().position(), player->transform().position());
        // Cancels the strike that would follow the charge, so the only blow judged is the one
        // triggered by hand below. The distance has to be taken before the player is moved.
        e->StopAllRoutines();
        // Offset from enemy to player, halfway between the two reaches. With reaches of 1.5 and
        // 2.75, for example, the player would stand 2.125 away: too far for the fist, within reach
        // of the spear.
        const glm::vec3 away =
            glm::normalize(player->transform().position() - e->transform().position()) *
            (fist + 0.5f * (spear - fist));
        player->transform().SetPosition(e->transform().position() + away);
        // Puts the enemy back into its attacking state before HitEvent is called, since its
        // routine was stopped above.
        e->isPreparingAttack = true;
        e->HitEvent();
        return out;
    };
    const Strike punch = strike(0);
    const Strike thrust = strike(1);
    // The reach also decides where a charge ends: the puncher comes inside fist range, while the
    // spear stops farther out but within its own reach.
    EXPECT_LT(punch.stoppedAt, fist);
    EXPECT_GT(thrust.stoppedAt, fist);
    EXPECT_LT(thrust.stoppedAt, spear);
    // Both struck from the same distance, so the difference in hits comes from the reach.
    EXPECT_EQ(punch.hurt, 0);
    EXPECT_EQ(thrust.hurt, 1);
}

}  // namespace
