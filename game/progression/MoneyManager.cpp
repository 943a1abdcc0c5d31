/*
 * Keeps the coin balance in memory, on its label and in the save. Spending and adding follow the
 * same path: check the amount, count the label, change Money, save it, then let the upgrade panels
 * re-price themselves. The free-coin ad joins that path through AddMoney after a short particle
 * show borrowed from the results screen.
 */
#include "game/progression/MoneyManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/WaitExtension.h"
#include "game/progression/HitManager.h"
#include "game/progression/LevelComplete.h"
#include "game/progression/PlayerHealth.h"
#include "game/progression/UpgradePanel.h"
#include "game/services/AdManager.h"
#include "game/services/AnalyticsManager.h"
#include "game/shell/MainMenu.h"

#include <cmath>

namespace game {

MoneyManager* MoneyManager::Instance = nullptr;

namespace {
constexpr float kFreeCoins = 500.0f;
constexpr int kFreeCoinParticles = 50;
}  // namespace

void MoneyManager::Awake() {
    Instance = this;
}

void MoneyManager::OnDestroy() {
    // A newer wallet may already have registered itself, so only the current one clears the
    // pointer.
    if (Instance == this)
        Instance = nullptr;
}

void MoneyManager::Start() {
    const float saved = SaveSystem::Load("Money", Money);
    // A damaged balance would spread through every sum and save; it counts as none.
    if (!std::isfinite(saved) || saved < 0.0f) {
        RB_LOG_WARN("wallet: the saved balance {} is damaged; it reads as 0", saved);
        Money = 0.0f;
    } else {
        Money = saved;
    }
    if (MainMenu::Instance)
        MainMenu::Instance->TextCounter(0.0f, Money, MoneyText, Format);
    // The first refresh of the upgrade panels comes a second after the balance is loaded.
    WaitExtension::Wait(this, 1.0f, [this] { OnMoneyChange(); });
}

void MoneyManager::UseMoney(int32_t value) {
    if (value < 0 || static_cast<float>(value) > Money) {
        RB_LOG_WARN("wallet: refused to spend {} coins with {} in the wallet", value, Money);
        return;
    }
    // The label needs both the old and the new balance, so this runs before Money changes:
    // spending 200 of 500 counts from 500 to 300.
    if (MainMenu::Instance)
        MainMenu::Instance->TextCounter(Money, Money - static_cast<float>(value), MoneyText,
                                        Format);
    Money -= static_cast<float>(value);
    SaveSystem::Save("Money", Money);
    OnMoneyChange();
}

void MoneyManager::AddMoney(float value) {
    // The finite check is needed on its own because NaN < 0 is false and would slip past the
    // second test.
    if (!std::isfinite(value) || value < 0.0f) {
        RB_LOG_WARN("wallet: refused to add {} coins", value);
        return;
    }
    if (MainMenu::Instance)
        MainMenu::Instance->TextCounter(Money, Money + value, MoneyText, "0#");
    Money += value;
    SaveSystem::Save("Money", Money);
    OnMoneyChange();
}

void MoneyManager::OnMoneyChange() {
    // The panels are refreshed with false: their levels have not changed, only what the balance
    // can afford.
    if (PlayerHealth::Instance)
        PlayerHealth::Instance->LoadUpgrade(false);
    if (HitManager::Instance) {
        HitManager::Instance->LoadUpgrade(false);
        HitManager::Instance->LoadLastHitUpgrade(false);
    }
}

void MoneyManager::ShowAd() {
    if (AdManager::Instance && AdManager::IsRewardedReady())
        Keep(AdManager::Instance->ShowRewarded([this] { Reward(); }));
}

void MoneyManager::Reward() {
    LevelComplete* results = LevelComplete::Instance;
    if (results)
        Particles(results->CoinParticleSystem).Emit(kFreeCoinParticles);
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->CustomEvent("video_ads_watch", "Free_Coins");
    // The coins are added a second after the burst starts. ParticleForce is then active for one
    // more second before it is switched off and the particles are cleared.
    WaitExtension::Wait(this, 1.0f, [this] {
        AddMoney(kFreeCoins);
        LevelComplete* lc = LevelComplete::Instance;
        if (lc && lc->ParticleForce)
            lc->ParticleForce->SetActive(true);
        WaitExtension::Wait(this, 1.0f, [] {
            // The results screen is looked up again in each timer because it may have been
            // destroyed during the wait.
            LevelComplete* later = LevelComplete::Instance;
            if (!later)
                return;
            if (later->ParticleForce)
                later->ParticleForce->SetActive(false);
            Particles(later->CoinParticleSystem).Clear();
        });
    });
}

}  // namespace game
