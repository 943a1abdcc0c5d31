/*
 * Carries the player's hit points through a level. PlayerHealthOnStart fills them from the save,
 * OnDamage takes blows off, and a lethal blow either ends the fight through SaveMeCancel or, when
 * a rewarded ad is ready, freezes the game and opens a timed revive offer. SaveMeForAd accepts
 * that offer and ExpiryCheck ends it when the time runs out, with SaveMeCheck telling the two
 * apart. Both outcomes share the global time scale, which has to return to 1 for the fight to move
 * again.
 */
#include "game/progression/PlayerHealth.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UiTweens.h"
#include "game/arena/LevelProgress.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/WaitExtension.h"
#include "game/player/CombatScript.h"
#include "game/progression/LevelComplete.h"
#include "game/services/AdManager.h"
#include "game/services/AnalyticsManager.h"

#include <algorithm>

namespace game {

PlayerHealth* PlayerHealth::Instance = nullptr;

namespace {
void Analytics(const char* name, const char* placement) {
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->CustomEvent(name, placement);
}
bool RewardedReady() {
    return AdManager::Instance && AdManager::IsRewardedReady();
}
}  // namespace

void PlayerHealth::Awake() {
    Instance = this;
}

void PlayerHealth::Start() {
    LoadUpgrade(true);
    HealthBoost = 1;
}

void PlayerHealth::OnDestroy() {
    // Clears the pointer only if it is still this object, so a newer instance that has already
    // registered stays reachable.
    if (Instance == this)
        Instance = nullptr;
}

// The HUD parts are optional so that the health logic also runs in bare fixtures and tools.
void PlayerHealth::ShowHitPoints(float value) {
    if (HealtherProgress)
        HealtherProgress->SetValue(value);
}

void PlayerHealth::ShowOffer(bool show) {
    if (!SaveMeUI)
        return;
    if (show)
        SaveMeUI->Show();
    else
        SaveMeUI->Hide();
}

void PlayerHealth::PlayerHealthOnStart() {
    // The current HitPoints is the fallback when nothing is saved: the default 3 with a boost of 2
    // starts the level at 6.
    const float base = SaveSystem::Load("PlayerHitPoints", HitPoints);
    HitPoints = MaxHitPoints = base * static_cast<float>(HealthBoost);
    if (HealtherProgress) {
        HealtherProgress->toValue = HitPoints;
        HealtherProgress->SetValue(HitPoints);
    }
}

void PlayerHealth::OnDamage(float damage) {
    // Counted before the lethal test, so the blow that ends the fight is included too.
    damageTaken_ += damage;
    if (damage < HitPoints * static_cast<float>(HealthBoost)) {
        HitPoints -= damage;
        ShowHitPoints(HitPoints);
        return;
    }
    // The lethal damage is never subtracted: a revived player fights on with the hit
    // points that preceded it.
    if (!RewardedReady()) {
        SaveMeCancel();
        return;
    }
    // The freeze stops scaled time, which is why the bar below is animated in real time.
    engine::Time::timeScale = 0.0f;
    if (SaveMeSlider) {
        SaveMeSlider->SetValue(1.0f);
        // Linear: the bar shows the time left.
        engine::ui::SliderTo(*SaveMeSlider, 0.0f, kOfferSeconds)
            .SetRealTime()
            .SetEase(engine::tween::Easing{engine::tween::Ease::Linear});
    }
    ShowOffer(true);
    offerOpen_ = true;
    SaveMeCheck = false;
    // Same length as the slider's run, so the check comes as the bar empties.
    WaitExtension::Wait(this, kOfferSeconds, [this] { ExpiryCheck(); });
    Analytics("video_ads_available", "level_fail_recovered");
}

void PlayerHealth::ExpiryCheck() {
    RB_LOG_INFO("SaveMeCheck");
    if (SaveMeCheck)
        return;
    ShowOffer(false);
    SaveMeCancel();
}

void PlayerHealth::SaveMeForAd() {
    if (!RewardedReady())
        return;
    // Set before the ad starts, because the pending ExpiryCheck would otherwise knock the player
    // out.
    SaveMeCheck = true;
    ShowOffer(false);
    offerOpen_ = false;
    Keep(AdManager::Instance->ShowRewarded([this] {
        WaitExtension::Wait(this, kReviveDelaySeconds, [] {
            engine::Time::timeScale = 1.0f;
            Analytics("video_ads_watch", "level_fail_recovered");
        });
    }));
}

void PlayerHealth::SaveMeCancel() {
    offerOpen_ = false;
    engine::Time::timeScale = 1.0f;
    HitPoints = 0.0f;
    ShowHitPoints(0.0f);
    CombatScript::Instance->KnockOut();
    // Instances are looked up when the delay ends, not captured now, since the scene may have lost
    // them by then.
    WaitExtension::Wait(this, kGameOverDelaySeconds, [] {
        if (LevelComplete::Instance)
            LevelComplete::Instance->ShowGameOver();
        if (AnalyticsManager::Instance && LevelProgress::Instance)
            AnalyticsManager::Instance->FailedLevel(LevelProgress::Instance->CurrentLevel);
    });
}

void PlayerHealth::OnSliderChange() {
    if (!HealtherProgress)
        return;
    const std::vector<float> fills =
        HeartFills(HealtherProgress->progress(), static_cast<int>(HeartsFill.size()));
    for (size_t i = 0; i < fills.size(); ++i)
        HeartsFill[i]->SetFillAmount(fills[i]);
}

// Each heart covers an equal slice of the bar. With 3 hearts and progress 0.5, the first is full,
// the second is (0.5 - 0.333) / 0.333 = 0.5 and the third is 0. A count below 1 gives an empty
// list and avoids the division by zero.
std::vector<float> PlayerHealth::HeartFills(float progress, int count) {
    std::vector<float> fills;
    if (count < 1)
        return fills;
    const float step = 1.0f / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const float lower = step * static_cast<float>(i);
        const float upper = step * static_cast<float>(i + 1);
        float fill = 0.0f;
        if (progress > lower)
            fill = std::clamp((progress - lower) / (upper - lower), 0.0f, 1.0f);
        fills.push_back(fill);
    }
    return fills;
}

}  // namespace game
