#include "game/shell/MainMenu.h"

#include "engine/core/Time.h"

#include <cmath>
#include <string>
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIView.h"
#include "game/arena/EnemyManager.h"
#include "game/arena/LevelProgress.h"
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

// The counters' numeric patterns: rounded to a whole number, at least as many digits as the
// pattern has digit places ("0#": 5 shows as "05", 250 as "250").
std::string FormatNumber(float value, const std::string& format) {
    const long long whole = std::llround(value);
    int zeros = 0;
    for (char c : format)
        zeros += (c == '0' || c == '#') ? 1 : 0;
    std::string digits = std::to_string(whole < 0 ? -whole : whole);
    if (static_cast<int>(digits.size()) < zeros)
        digits.insert(0, static_cast<size_t>(zeros) - digits.size(), '0');
    return whole < 0 ? "-" + digits : digits;
}
}  // namespace

void MainMenu::Awake() {
    Instance = this;
}

void MainMenu::OnDestroy() {
    if (Instance == this)
        Instance = nullptr;
}

void MainMenu::Start() {
    if (!SaveSystem::KeyExists("First") && AnalyticsManager::Instance)
        AnalyticsManager::Instance->CustomEvent("Tutorial");
    WaitExtension::Wait(this, kBlackScreenDelaySeconds,
                        [] { engine::ui::UIView::HideView("Menu", "BlackScreen"); });
}

void MainMenu::ShowView(engine::ui::UIView* uIView) {
    if (CurrentView)
        engine::ui::UIView::HideView(CurrentView->category, CurrentView->name);
    if (uIView)
        engine::ui::UIView::ShowView(uIView->category, uIView->name);
    CurrentView = uIView;
}

void MainMenu::Play(engine::ui::UIView* uIView) {
    ShowView(uIView);
    EnemyManager::Instance->StartAI();
    PlayerHealth::Instance->PlayerHealthOnStart();
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->StartLevel(LevelProgress::Instance->CurrentLevel);
}

void MainMenu::Pause(engine::ui::UIView* uIView) {
    ShowView(uIView);
}

void MainMenu::Resume() {
    engine::Time::timeScale = 1.0f;
}

void MainMenu::TextCounter(float start, float end, engine::ui::TextLabel* text,
                           const std::string& format) {
    if (!text)
        return;
    // The tween dies with the label's object, so a counter never writes a freed label.
    engine::tween::Value(start, end, kCounterSeconds, [text, format](float value) {
        text->text = FormatNumber(value, format);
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
