/*
 * Switches views by category and name, and starts a level by calling the enemy, health and
 * analytics singletons. Play and Pause both go through ShowView, which records the new view in
 * CurrentView so that the next switch knows what to hide. Resume restores game time only and
 * leaves the views alone.
 */
#include "game/shell/MainMenu.h"

#include "engine/core/Time.h"

#include <cmath>
#include <string>
#include "engine/tween/Tweens.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIView.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/LevelProgress.h"
#include "game/foundation/GamePause.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/WaitExtension.h"
#include "game/progression/HitManager.h"
#include "game/progression/PlayerHealth.h"
#include "game/services/AnalyticsManager.h"

namespace game {

MainMenu* MainMenu::Instance = nullptr;
GameManager* GameManager::Instance = nullptr;

namespace {
constexpr float kBlackScreenDelaySeconds = 1.0f;
constexpr float kCounterSeconds = 1.0f;

}  // namespace

void MainMenu::Awake() {
    Instance = this;
    GamePause::Reset();
}

void MainMenu::OnDestroy() {
    // A newer menu may already have taken the pointer in its Awake; the old one must not clear it.
    if (Instance == this)
        Instance = nullptr;
}

void MainMenu::Start() {
    // The key is only read here, so the event goes out at each start until "First" is saved
    // elsewhere.
    if (!SaveSystem::KeyExists("First") && AnalyticsManager::Instance)
        AnalyticsManager::Instance->CustomEvent("Tutorial");
    WaitExtension::Wait(this, kBlackScreenDelaySeconds,
                        [] { engine::ui::UIView::HideView("Menu", "BlackScreen"); });
}

void MainMenu::ShowView(engine::ui::UIView* uIView) {
    // Hiding comes first, so passing the current view again ends with it shown; null hides the
    // current view and leaves none.
    if (CurrentView)
        engine::ui::UIView::HideView(CurrentView->category, CurrentView->name);
    if (uIView)
        engine::ui::UIView::ShowView(uIView->category, uIView->name);
    CurrentView = uIView;
}

void MainMenu::Play(engine::ui::UIView* uIView) {
    ShowView(uIView);
    // Play needs the EnemyManager and PlayerHealth instances; LevelProgress is needed only when
    // analytics is present.
    EnemyManager::Instance->StartAI();
    PlayerHealth::Instance->PlayerHealthOnStart();
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->StartLevel(LevelProgress::Instance->CurrentLevel);
}

void MainMenu::Pause(engine::ui::UIView* uIView) {
    ShowView(uIView);
    GamePause::Pause();
}

void MainMenu::Resume() {
    // Back to the scale the pause found, not to 1: under the revive offer the game stays
    // frozen, in the final blow's slow motion it stays slow.
    GamePause::Resume();
}

void MainMenu::TextCounter(float start, float end, engine::ui::TextLabel* text,
                           const std::string& format) {
    if (!text)
        return;
    // The tween dies with the label's object, so a counter never writes a freed label.
    engine::tween::Value(start, end, kCounterSeconds, [text, format](float value) {
        // The format is captured by value because the tween runs on after TextCounter has
        // returned.
        text->text = engine::ui::FormatNumber(value, format);
    }).SetLink(&text->gameObject());
}

void MainMenu::HideBoosters() {
    HitManager::Instance->DamageBoosterUI->Hide();
    HitManager::Instance->DefenseBoosterUI->Hide();
    PlayerHealth::Instance->HealthBoosterUI->Hide();
}

void MainMenu::ShowBoosters() {
    HitManager::Instance->CheckBooster();
    PlayerHealth::Instance->CheckBooster();
}

void GameManager::Awake() {
    Instance = this;
}

void GameManager::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

}  // namespace game
