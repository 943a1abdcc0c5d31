// Upgrade and booster operations of PlayerHealth: the health track bought with coins (or
// for a rewarded ad when coins are short) and the health booster.
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIContainer.h"
#include "game/foundation/SaveSystem.h"
#include "game/foundation/WaitExtension.h"
#include "game/progression/PlayerHealth.h"
#include "game/progression/UpgradePanel.h"
#include "game/services/AdManager.h"
#include "game/services/AnalyticsManager.h"

#include <algorithm>

namespace game {
namespace {

void Analytics(const char* name, const char* placement) {
    if (AnalyticsManager::Instance)
        AnalyticsManager::Instance->CustomEvent(name, placement);
}

// The upgrade and its price in one batch, as on the other tracks.
void HealthLevelUp(PlayerHealth& ph, int price) {
    {
        SaveSystem::Batch purchase;
        // Hit points stay two above the new level: going from level 1 to 2 stores 4, in line with
        // the default 3 at level 1.
        const int32_t old = ph.CurrentUpgrade;
        ph.CurrentUpgrade = old + 1;
        ph.HitPoints = static_cast<float>(old + 3);
        SaveSystem::Save("PlayerHitPoints", static_cast<float>(old + 3));
        SaveSystem::Save("HealthUpgrade", ph.CurrentUpgrade);
        // A price of 0 marks a level earned by an ad, which leaves the wallet alone.
        if (price > 0)
            upgrade_panel::Pay(price);
    }
    // Runs after the batch has closed; false keeps the level just set in memory instead of reading
    // it back.
    ph.LoadUpgrade(false);
    Particles(ph.HealthUpgradeParticle).Play();
}

}  // namespace

// Redraws the upgrade panel, reading the saved level first when `Load` is true. The price label
// also holds state: Upgrade compares its text with kFree to choose between coins and an ad.
void PlayerHealth::LoadUpgrade(bool Load) {
    if (Load)
        CurrentUpgrade = SaveSystem::Load("HealthUpgrade", CurrentUpgrade);
    if (!UpgradeText || !UpgradePriceText)
        return;  // a fighter without the shop panel (bare test scenes)
    UpgradeText->text = upgrade_panel::LevelText(CurrentUpgrade, "   > ");
    // With the default step of 50, level 3 costs 150, and from level 20 on the cap of 1000
    // applies.
    CurrentPrice = upgrade_panel::Price(PriceIncrement, CurrentUpgrade);
    UpgradePriceText->text = upgrade_panel::PriceText(CurrentPrice);
    if (CurrentPrice > upgrade_panel::Balance()) {
        if (!upgrade_panel::AdReady()) {
            // Neither coins nor an ad can pay yet, so the panel looks again after a short wait and
            // repeats until one of them can.
            WaitExtension::Wait(this, upgrade_panel::kRecheckSeconds,
                                [this, Load] { LoadUpgrade(Load); });
        } else {
            UpgradePriceText->text = upgrade_panel::kFree;
            upgrade_panel::ShowMarkers(*UpgradePriceText, false);
        }
    } else {
        upgrade_panel::ShowMarkers(*UpgradePriceText, true);
    }
    // The bar widens by 5 per level: 105 at level 1, and it stops at 400 from level 60.
    if (HealthBar)
        HealthBar->sizeDelta =
            glm::vec2(std::min(5.0f * static_cast<float>(CurrentUpgrade) + 100.0f, 400.0f), 25.0f);
}

void PlayerHealth::Upgrade() {
    if (!UpgradePriceText)
        return;
    if (UpgradePriceText->text != upgrade_panel::kFree) {
        // The balance is read again because coins may have been spent since the label was drawn.
        if (upgrade_panel::Balance() >= CurrentPrice)
            HealthLevelUp(*this, static_cast<int>(CurrentPrice));
        return;
    }
    if (!upgrade_panel::AdReady())
        return;
    // The level is granted inside the callback, so starting the ad alone changes nothing.
    Keep(AdManager::Instance->ShowRewarded([this] {
        HealthLevelUp(*this, 0);
        Analytics("video_ads_watch", "health_upgrade");
    }));
}

void PlayerHealth::CheckBooster() {
    if (!HealthBoosterUI)
        return;
    if (!upgrade_panel::AdReady()) {
        HealthBoosterUI->Hide();
        return;
    }
    // A booster already taken is not offered again.
    if (HealthBoost <= 1)
        HealthBoosterUI->Show();
    Analytics("video_ads_available", "health_booster");
}

void PlayerHealth::HealthBooster() {
    if (!HealthBoosterUI || !upgrade_panel::AdReady())
        return;
    HealthBoosterUI->Hide();
    // The factor reaches HitPoints and MaxHitPoints when PlayerHealthOnStart next runs; Start sets
    // it back to 1.
    Keep(AdManager::Instance->ShowRewarded([this] {
        HealthBoost = 2;
        Analytics("video_ads_watch", "health_booster");
    }));
}

}  // namespace game
